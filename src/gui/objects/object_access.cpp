// The core's access to GUI objects: properties by name, and an object's
// own value, which stands for one property chosen by its kind.
#include <QTreeWidget>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/application.h"
#include "gui/host/text_convert.h"
#include "gui/objects/properties.h"
#include "gui/objects/property_table.h"

namespace moruka {

namespace {

// The property an object's own value stands for, by kind (or -1).
int MainProperty(int kind) {
  switch (kind) {
    case okButton:
    case okEdit:
    case okCombo:
    case okMemo:
    case okForm:
    case okLabel:
    case okPanel:
    case okRichEdit:
    case okGrid:
    case okMenu:
    case okTEditor:
      return pText;
    case okBar:
    case okList:
    case okCheck:
    case okRadio:
      return pValue;
    case okImage:
      return pPicture;
    default:
      return -1;
  }
}

// Reached from any sentence that names an object (母艦 exists from the start):
// the window system starts at the first of them.
class Objects final : public ObjectAccess {
 public:
  std::string ReadProperty(Interp& in, const std::string& object, const std::string& property) override {
    EnsureGui();
    return moruka::ReadProperty(in, object, property);
  }
  void WriteProperty(Interp& in, const std::string& object, const std::string& property,
                     const std::string& value) override {
    EnsureGui();
    moruka::WriteProperty(in, object, property, value);
  }
  std::string ReadValue(Interp& in, const THashNode& word) override {
    EnsureGui();
    TObjNode* node = GuiStateOf(in).ObjectAt(word.Id);
    if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {word.Name});
    if (node->Kind == okImage) return Text(Trim(word.Value), in);
    if (node->Kind == okTree) {
      QTreeWidgetItem* item = static_cast<QTreeWidget*>(node->Control.data())->currentItem();
      return Text(item ? S(item->text(0)) : std::string(), in);
    }
    if (node->Kind == okSplitter) return Text(node->Layout == "なし"_sj ? std::string() : node->Layout, in);
    int prop = MainProperty(node->Kind);
    if (prop < 0) RaiseError("オブジェクト\"%s\"から、直接値を得ることは出来ません。"_sj, {word.Name});
    return moruka::ReadProperty(in, word.Name, PropertyRow(static_cast<Prop>(prop)).name);
  }
  std::size_t PropertyNameAt(std::string_view text) const override { return PropertyNameLength(text); }
  void WriteValue(Interp& in, const THashNode& word, const std::string& value) override {
    EnsureGui();
    TObjNode* node = GuiStateOf(in).ObjectAt(word.Id);
    if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {word.Name});
    int prop = MainProperty(node->Kind);
    if (prop < 0) RaiseError("オブジェクト\"%s\"の設定は、未定義です。"_sj, {word.Name});
    moruka::WriteProperty(in, word.Name, PropertyRow(static_cast<Prop>(prop)).name, QuoteValue(value));
  }
};

}  // namespace

ObjectAccess& GuiObjectAccess() {
  static Objects access;
  return access;
}

}  // namespace moruka
