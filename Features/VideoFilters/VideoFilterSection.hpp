#pragma once
// Every control of one display's video filter: eight ready-made looks, the reset, where the
// filtered picture is shown (a cover over the display, a movable area window, clicks through
// it), and under "Точная настройка" light, colour, channels, shadows, geometry and the group of
// a 3D LUT and a white level in nits; below them the missing permission and the model's last
// error. Every control reads the filter from the model afresh and writes a whole filter back;
// the section keeps nothing but its disclosure state. Without a model it shows nothing.

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Display/DisplayID.hpp"
#include "Entities/VideoFilter/VideoFilter.hpp"
#include "Shared/Controls/SelfHiding.hpp"
#include "Shared/Controls/TuneSlider.hpp"

class QLabel;

namespace tarnivox {

class LinkButton;
class LookTile;
class PanelChip;
class PanelDisclosureGroup;
class TransitionBox;
class VideoFilterModel;

class VideoFilterSection : public QWidget {
  Q_OBJECT

 public:
  VideoFilterSection(DisplayID display, VideoFilterModel* model, QWidget* parent = nullptr);

  static constexpr const char* windowHelp =
      "Окно фильтра поверх экрана: задержка на кадр, защищённое видео будет чёрным, HDR станет обычной картинкой";
  static constexpr const char* onlyInStudio = "Сейчас фильтр виден только в «Студии» и в «Показать в окне»";
  static constexpr const char* permissionText =
      "Нужно разрешение на запись экрана в настройках конфиденциальности системы";

  // Asks the user for a ".cube" file; none when cancelled. Tests replace it.
  std::function<std::optional<std::filesystem::path>(QWidget* parent)> chooseFile;

  // The parts tests reach.
  const std::vector<LookTile*>& lookTiles() const { return tiles_; }
  LinkButton* resetButton() const { return reset_; }
  // The reset and the caption under the window options come and go with a spring.
  TransitionBox* resetBox() const { return resetBox_; }
  TransitionBox* windowCaptionBox() const { return windowCaptionBox_; }
  PanelChip* chip(const QString& title) const;
  TuneSlider* slider(const QString& title) const;
  QLabel* windowCaption() const { return windowCaption_; }
  QLabel* permissionCaption() const { return permission_; }
  QLabel* errorCaption() const { return error_; }
  QLabel* lutName() const { return lutName_; }
  LinkButton* removeLUTButton() const { return removeLUT_; }
  QLabel* whiteCaption() const { return whiteCaption_; }
  PanelDisclosureGroup* fineTuning() const { return fineTuning_; }
  // Starts the import of the chosen file (what "Загрузить…" does after the file dialog).
  void importLUT(std::filesystem::path file);

  // The white level's readout: the whole number of nits, toward zero; a value no whole number
  // can hold reads "—".
  static QString nitsText(double nits);

 private:
  using Field = double VideoFilter::*;
  struct Fine {
    TuneSlider* slider;
    Field field;
    int digits;
  };

  void build();
  QWidget* sliders(const std::vector<QWidget*>& rows, int spacing);
  TuneSlider* makeSlider(const QString& title, Field field, ClosedRange<double> range, double step,
                         TuneSlider::Track track, int digits = 2);
  PanelChip* makeChip(const QString& title, const char* symbol, std::function<void(bool)> set);
  void write(const std::function<void(VideoFilter&)>& change);
  void reflectModel();

  DisplayID display_;
  QPointer<VideoFilterModel> model_;
  SelfHiding hiding_{*this};
  std::vector<LookTile*> tiles_;
  LinkButton* reset_ = nullptr;
  TransitionBox* resetBox_ = nullptr;
  std::vector<PanelChip*> chips_;
  std::vector<Fine> fine_;
  QLabel* windowCaption_ = nullptr;
  TransitionBox* windowCaptionBox_ = nullptr;
  PanelDisclosureGroup* fineTuning_ = nullptr;
  QLabel* lutName_ = nullptr;
  LinkButton* removeLUT_ = nullptr;
  TuneSlider* lutMix_ = nullptr;
  PanelChip* whiteChip_ = nullptr;
  TuneSlider* white_ = nullptr;
  QLabel* whiteCaption_ = nullptr;
  QLabel* permission_ = nullptr;
  QLabel* error_ = nullptr;
};

}  // namespace tarnivox
