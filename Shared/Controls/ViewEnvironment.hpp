#pragma once
// The models a root view hands down to the views below it, looked up by type. A lookup is
// optional: a view whose model is not in its root's environment finds none and hides the
// controls that need it. The composition root decides each root's set; views never create
// models.

#include <algorithm>
#include <typeindex>
#include <utility>
#include <vector>

#include <QWidget>

namespace tarnivox {

class ViewEnvironment {
 public:
  // Adds a model; an absent model is left out.
  template <class Model>
  void put(Model* model) {
    if (model) entries_.emplace_back(std::type_index(typeid(Model)), model);
  }

  template <class Model>
  Model* find() const {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [](const auto& entry) { return entry.first == std::type_index(typeid(Model)); });
    return it == entries_.end() ? nullptr : static_cast<Model*>(it->second);
  }

  // The models' types in the order they were put.
  std::vector<std::type_index> types() const {
    std::vector<std::type_index> types;
    for (const auto& entry : entries_) types.push_back(entry.first);
    return types;
  }

 private:
  std::vector<std::pair<std::type_index, void*>> entries_;
};

// A root view that carries an environment for the views inside it.
class EnvironmentHost {
 public:
  explicit EnvironmentHost(ViewEnvironment environment) : environment_(std::move(environment)) {}
  virtual ~EnvironmentHost() = default;
  const ViewEnvironment& environment() const { return environment_; }

 private:
  ViewEnvironment environment_;
};

// The model of type Model in the environment of the nearest root view around `view`.
template <class Model>
Model* environmentModel(const QWidget* view) {
  for (auto* widget = view; widget; widget = widget->parentWidget())
    if (const auto* host = dynamic_cast<const EnvironmentHost*>(widget)) return host->environment().find<Model>();
  return nullptr;
}

}  // namespace tarnivox
