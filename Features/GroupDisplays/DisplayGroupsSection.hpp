#pragma once
// The editor of the display groups, a section of the general settings: a title row with
// "Новая группа", a caption, then per group its name, the scale alignment menu, removal, one
// chip per display (selected while a member) and the brightness and colour switches. Every
// action goes straight to the model, which stores it; nothing waits for a save. Without a
// model it shows nothing.

#include <map>
#include <vector>

#include <QWidget>

#include "Entities/Common/Uuid.hpp"
#include "Entities/Display/DisplayID.hpp"
#include "Entities/DisplayGroup/DisplayGroup.hpp"
#include "Shared/Controls/SelfHiding.hpp"

class QLabel;
class QLineEdit;
class QMenu;
class QVBoxLayout;

namespace tarnivox {

class DisplayGroupsModel;
class FlowLayout;
class PanelChip;
class PanelSwitch;

class DisplayGroupsSection : public QWidget {
  Q_OBJECT

 public:
  explicit DisplayGroupsSection(DisplayGroupsModel* model, QWidget* parent = nullptr);

  // One group's controls, below a divider.
  class Block : public QWidget {
   public:
    Block(DisplayGroupsModel& model, const Uuid& group, QWidget* parent = nullptr);

    const Uuid& group() const { return group_; }
    QLineEdit* nameField() const { return name_; }
    PanelChip* alignButton() const { return align_; }
    // Filled again whenever it opens.
    QMenu* alignMenu() const { return alignMenu_; }
    PanelChip* removeButton() const { return remove_; }
    // One per display the groups work with, in their order.
    const std::vector<PanelChip*>& chips() const { return chips_; }
    PanelSwitch* brightnessSwitch() const { return brightness_; }
    PanelSwitch* colorSwitch() const { return color_; }

    void reflect(const DisplayGroup& group);

   private:
    // The group as the model has it now; null once it is gone.
    const DisplayGroup* current() const;
    void fillAlignMenu();
    void rebuildChips(const std::vector<std::pair<DisplayID, std::string>>& displays);

    DisplayGroupsModel& model_;
    Uuid group_;
    QLineEdit* name_;
    PanelChip* align_;
    QMenu* alignMenu_;
    PanelChip* remove_;
    QWidget* chipRow_;
    FlowLayout* chipLayout_;
    std::vector<PanelChip*> chips_;
    std::vector<std::pair<DisplayID, std::string>> chipDisplays_;
    PanelSwitch* brightness_;
    PanelSwitch* color_;
  };

  PanelChip* addButton() const { return add_; }
  // In the model's order.
  std::vector<Block*> blocks() const;

  static constexpr int sectionSpacing = 8;
  static constexpr int dividerMargin = 6;
  static constexpr int blockSpacing = 8;
  static constexpr int headerSpacing = 8;
  static constexpr int chipSpacing = 6;
  static constexpr int switchSpacing = 16;
  static constexpr int switchLabelSpacing = 6;
  static constexpr int nameFieldWidth = 220;

 protected:
  // The displays may have come or gone since the section was last drawn.
  void showEvent(QShowEvent* event) override;

 private:
  void reflectModel();

  DisplayGroupsModel* model_;
  SelfHiding hiding_{*this};
  PanelChip* add_ = nullptr;
  QVBoxLayout* groupList_ = nullptr;
  std::map<Uuid, Block*> blocks_;
};

}  // namespace tarnivox
