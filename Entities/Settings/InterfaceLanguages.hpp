#pragma once
// The languages the interface may be switched to, in the order the picker lists them: the
// language code stored under "AppleLanguages" and the language's own name, never translated.

#include <array>
#include <string_view>

namespace tarnivox {

struct InterfaceLanguage {
  std::string_view code;
  std::string_view name;
};

inline constexpr std::array<InterfaceLanguage, 11> interfaceLanguages{{
    {"ru", "Русский"},
    {"en", "English"},
    {"uk", "Українська"},
    {"de", "Deutsch"},
    {"fr", "Français"},
    {"it", "Italiano"},
    {"es", "Español"},
    {"pt-BR", "Português (Brasil)"},
    {"ja", "日本語"},
    {"ko", "한국어"},
    {"zh-Hans", "简体中文"},
}};

}  // namespace tarnivox
