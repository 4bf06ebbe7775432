// The property table: one row per property, as a widget toolkit declares its
// option specs per widget class.
//
// A row names the kinds the property applies to and what happens to the
// other kinds, separately for reading and writing; the generic part
// (properties.cpp) looks the row up by the name's word-name form, raises the
// "設定項目…は未定義です" (A) and "設定は、未定義です" (B) messages the row
// asks for, and keeps the mirror. Readers and writers only ever see the
// kinds of their row (unless the row says every kind); they live with
// the others of their theme in property_*.cpp.
#pragma once
#include <QStringList>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "gui/objects/object_model.h"

class QTableWidget;

namespace moruka {

// Property ids: the index order scripts' property names are listed in.
enum Prop {
  pX,
  pY,
  pWidth,
  pHeight,
  pText,
  pItems,
  pValue,
  pPicture,
  pStretch,
  pMax,
  pMin,
  pTitle,
  pOrientation,
  pButtonMode,
  pVisible,
  pEvent,
  pClick,
  pDblClick,
  pMouseDown,
  pMouseUp,
  pKeyDown,
  pKeyUp,
  pChange,
  pEdit,
  pTransparent,
  pBackColour,
  pSize,
  pName,
  pScrollBars,
  pFontFace,
  pFontSize,
  pFontColour,
  pFileDrop,
  pResize,
  pShortcut,
  pIme,
  pRepeat,
  pSound,
  pMouseMove,
  pAddPicture,
  pSelText,
  pHandle,
  pEnabled,
  pSelStart,
  pSelLength,
  pUrl,
  pRight,
  pBelow,
  pFileDropped,
  pStyle,
  pW,
  pH,
  pPos,
  pColumn,
  pRow,
  pSort,
  pKindName,
  pLayout,
  pMultiSelect,
  pPocket,
  pPopup,
  pHint,
  pWrap,
  pClosed,
};
constexpr int kPropertyCount = pClosed + 1;

// A set of object kinds, one bit per kind.
using Kinds = std::uint32_t;
constexpr Kinds KindSet(std::initializer_list<int> kinds) {
  Kinds set = 0;
  for (int k : kinds) set |= Kinds{1} << k;
  return set;
}
constexpr Kinds kEveryKind = ~Kinds{0};
constexpr Kinds kNotMenu = ~KindSet({okMenu});

// What a kind outside the row's kinds gets.
enum class Outside : std::uint8_t {
  kCall,       // nothing: the reader or writer serves every kind
  kFailA,      // (A)
  kFailB,      // (B)
  kZero,       // reading: 0, a number
  kEmpty,      // reading: the empty text
  kNothing,    // writing: the value is ignored, not even evaluated
  kEvalFailA,  // writing: the value is evaluated first (its own errors come first), then (A)
  kEvalFailB,  // the same, then (B)
  kTextFailA,  // writing: the value is evaluated as text first, then (A)
  kTextFailB,  // the same, then (B)
};

struct PropertySpec;

// What one property access works on.
struct Access {
  Interp& in;
  TObjNode& node;
  THashNode& word;
  std::string property;  // as the script wrote it
  const PropertySpec* spec;
  QWidget* w;
  int kind;
};

// A reader returns the value and leaves its tag in LastKind; a writer takes
// the raw script text and evaluates it as the property needs.
using Reader = std::string (*)(Access&);
using Writer = void (*)(Access&, const std::string& raw);

struct PropertySpec {
  Prop id;
  const char* name;  // as listed (the okurigana kept)
  Kinds kinds;
  Reader read;
  Writer write;   // nullptr: read-only, "…は、読取専用です。"
  bool mirrored;  // the written value becomes the object word's value
  Outside readOutside;
  Outside writeOutside;
};

// The rows of each theme.
std::span<const PropertySpec> GeometryProperties();
std::span<const PropertySpec> TextProperties();
std::span<const PropertySpec> SelectionProperties();
std::span<const PropertySpec> ItemProperties();
std::span<const PropertySpec> LookProperties();
std::span<const PropertySpec> PictureProperties();
std::span<const PropertySpec> EventProperties();
std::span<const PropertySpec> ObjectProperties();

// ---- what readers and writers share (properties.cpp) ----

[[noreturn]] void FailA(const Access& a);
[[noreturn]] void FailB(const Access& a);
// Keeps v as the object word's value when the row is mirrored.
void Mirror(Access& a, const std::string& v);
// A number result (tag e) and a text result (tag s).
std::string Number(long long v, Interp& in);
std::string Text(std::string v, Interp& in);
// The text read as an integer, def when it is none.
int IntOr(const std::string& text, int def);
// The raw value evaluated as an expression, and as text (terms joined).
std::string Evaluated(Access& a, const std::string& raw);
std::string AsText(Access& a, const std::string& raw);
bool Is(int kind, std::initializer_list<int> kinds);
bool IsShip(const TObjNode& n);
// The reader of event slots, ソート and ポップアップ: a warning and the empty
// text, never a failure.
std::string ReadUndefined(Access& a);
// The row of a property name as scripts write it, or nullptr.
const PropertySpec* FindProperty(const std::string& name);
const PropertySpec& PropertyRow(Prop id);
// The length of the longest property name text starts with (0: none).
std::size_t PropertyNameLength(std::string_view text);

// ---- shared between themes ----

// Lines of a text as Qt strings (property_items.cpp).
QStringList Lines(const std::string& text, bool skipEmpty);
// A grid as CSV text, and filled from CSV text (property_items.cpp).
std::string GridText(QTableWidget* g);
void FillGrid(QTableWidget* g, const std::string& csv);

}  // namespace moruka
