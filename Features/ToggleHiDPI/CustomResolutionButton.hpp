#pragma once
// The link "Добавить разрешение…" of a display's resolution section: opens the custom
// resolution form in a popover below it. Shows nothing without a model or while the model
// offers no scale for the display.

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Entities/Display/Display.hpp"
#include "Entities/Display/ResolutionGroup.hpp"
#include "Shared/Controls/SelfHiding.hpp"

namespace tarnivox {

class CustomResolutionForm;
class HiDPIModel;
class LinkButton;

class CustomResolutionButton : public QWidget {
  Q_OBJECT

 public:
  CustomResolutionButton(HiDPIModel* model, Display display, std::vector<ResolutionGroup> groups,
                         QWidget* parent = nullptr);

  void setDisplay(Display display, std::vector<ResolutionGroup> groups);

  LinkButton* link() const { return link_; }
  // The open form, in its popover; null while closed.
  CustomResolutionForm* form() const { return form_; }
  bool isPresented() const { return form_ != nullptr; }
  void open();
  void close();

 private:
  void reflectModel();

  HiDPIModel* model_;
  Display display_;
  std::vector<ResolutionGroup> groups_;
  LinkButton* link_;
  QPointer<QWidget> popover_;
  QPointer<CustomResolutionForm> form_;
  SelfHiding hiding_{*this};
};

}  // namespace tarnivox
