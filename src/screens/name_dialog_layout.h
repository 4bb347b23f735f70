// The look of the heroine name dialog: where its controls are (in the form's own units, drawn
// kScale pixels each), its font and the colours of every part, text on its background.
#pragma once
#include <array>
#include <cstdint>

#include "screens/panel_drawing.h"

namespace tessel::name_dialog {

// Every unit of the form is drawn as kScale x kScale pixels, so that the dialog stays legible on
// today's screens (the game window itself is often shown at twice its size too).
inline constexpr int32_t kScale = 2;

// A rectangle in form units: relative to the client area for controls.
struct Box {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

inline constexpr int32_t kClientWidth = 240;
inline constexpr int32_t kClientHeight = 163;
inline constexpr int32_t kBorder = 3;          // frame around caption and client area
inline constexpr int32_t kCaptionHeight = 20;  // the caption bar, above the client area
inline constexpr int32_t kFormWidth = kClientWidth + 2 * kBorder;
inline constexpr int32_t kFormHeight = kCaptionHeight + kClientHeight + 2 * kBorder;

inline constexpr Box kLabel1{16, 24, 75, 13};
inline constexpr Box kLabel2{144, 24, 75, 13};
inline constexpr Box kLastNameEdit{16, 43, 75, 21};
inline constexpr Box kFirstNameEdit{144, 43, 75, 21};
inline constexpr Box kDefaultNameButton{16, 70, 203, 23};
inline constexpr Box kSetButton{16, 117, 203, 25};
inline constexpr Box kMessage{16, 96, 203, 18};  // the refusal of a character, between the buttons

inline constexpr int32_t kFontHeight = -11;     // form units; a Japanese gothic face
inline constexpr int32_t kCaptionTextX = 6;     // from the caption bar's left
inline constexpr int32_t kEditPadding = 3;      // from an edit's border to its text
inline constexpr int32_t kLine = 1;             // border and caret width
inline constexpr int32_t kFocusLine = 2;        // border of the focused control
inline constexpr uint32_t kCaretBlinkMs = 530;  // the caret shows and hides for this long each

using tessel::Colour;

// A text colour on the background it is drawn on.
struct TextLook {
  Colour text;
  Colour back;
};

inline constexpr Colour kBlack{0, 0, 0};
inline constexpr Colour kWhite{255, 255, 255};
inline constexpr Colour kFace{240, 240, 240};  // client area
inline constexpr Colour kOutline{60, 60, 60};  // outer edge of the form
inline constexpr Colour kFocus{0, 96, 192};    // border of the focused control
inline constexpr Colour kEditBorder{122, 122, 122};
inline constexpr Colour kButtonBorder{173, 173, 173};
inline constexpr Colour kHoverBorder{0, 120, 215};
inline constexpr Colour kPressedBorder{0, 84, 153};
inline constexpr Colour kDisabledBorder{191, 191, 191};

inline constexpr TextLook kCaption{kWhite, {30, 74, 138}};
inline constexpr TextLook kLabel{kBlack, kFace};
inline constexpr TextLook kEdit{kBlack, kWhite};  // text, composition, underline and caret
inline constexpr TextLook kButton{kBlack, {225, 225, 225}};
inline constexpr TextLook kButtonHover{kBlack, {229, 241, 251}};
inline constexpr TextLook kButtonPressed{kBlack, {204, 228, 247}};
inline constexpr TextLook kButtonDisabled{{94, 94, 94}, {244, 244, 244}};
inline constexpr TextLook kRefusal{{176, 0, 32}, kFace};

// Every text look the dialog draws.
inline constexpr std::array<TextLook, 8> kTextLooks = {kCaption,     kLabel,         kEdit,           kButton,
                                                       kButtonHover, kButtonPressed, kButtonDisabled, kRefusal};

}  // namespace tessel::name_dialog
