// The look of every screen, named once: colours, type, spacing, radii and the painting the kit's controls share.
// Screens take their values from here and never write a style sheet of their own.
#pragma once

#include <QColor>
#include <QFont>

class QApplication;
class QPoint;
class QWidget;
class QPainter;
class QRectF;

namespace dravik::theme {

// Colours
inline const QColor kPrimary{0x0C, 0xA6, 0x6B};
inline const QColor kPrimaryHover{0x0A, 0x95, 0x60};
inline const QColor kPrimaryPressed{0x08, 0x82, 0x54};
inline const QColor kPrimarySoft{0xE3, 0xF5, 0xEC}; // selected rows, chips, focus halos
inline const QColor kOnPrimary{0xFF, 0xFF, 0xFF};
inline const QColor kSurface{0xFF, 0xFF, 0xFF};
inline const QColor kBackground{0xF4, 0xF6, 0xF5};
inline const QColor kFieldFill{0xF1, 0xF3, 0xF2};
inline const QColor kHover{0x1A, 0x2B, 0x22, 0x0D};   // laid over a surface under the pointer
inline const QColor kPressed{0x1A, 0x2B, 0x22, 0x1A}; // laid over a surface while pressed
inline const QColor kText{0x1B, 0x23, 0x1F};
inline const QColor kSecondaryText{0x6B, 0x76, 0x70};
inline const QColor kDisabledText{0xA9, 0xB1, 0xAC};
inline const QColor kDisabledFill{0xE6, 0xE9, 0xE7};
inline const QColor kDivider{0xE3, 0xE7, 0xE5};
inline const QColor kBorder{0xD5, 0xDB, 0xD8};
inline const QColor kError{0xD9, 0x3F, 0x3F};
inline const QColor kErrorSoft{0xFD, 0xEC, 0xEC};
inline const QColor kCaution{0x9A, 0x5B, 0x13};        // notes that ask for care, such as what a secret message reaches
inline const QColor kWarning{0xE0, 0x7B, 0x0B};        // a state that needs attention, such as a lost connection
inline const QColor kChatBackground{0xED, 0xED, 0xED}; // behind a conversation's messages
// Small role tags: amber for who owns a thing, blue for an administrator.
inline const QColor kOwnerTag{0x8A, 0x5A, 0x00};
inline const QColor kOwnerTagFill{0xFD, 0xF1, 0xD8};
inline const QColor kAdminTag{0x1F, 0x5F, 0xA8};
inline const QColor kAdminTagFill{0xE3, 0xEE, 0xFB};
inline const QColor kScrim{0x10, 0x18, 0x14, 0x5C};
inline const QColor kNotice{0x24, 0x2C, 0x28};
inline const QColor kShadow{0x10, 0x20, 0x18, 0x24};
inline const QColor kMediaBackdrop{0x00, 0x00, 0x00};    // behind an original picture or video
inline const QColor kMediaBadge{0x00, 0x00, 0x00, 0x8C}; // a duration or a box laid over media
inline const QColor kCallBackground{0x17, 0x2B, 0x24};
inline const QColor kCallEnd{0xEB, 0x56, 0x61};
inline const QColor kCallWarning{0xF5, 0xA6, 0x23};       // a failure on the dark call screen
inline const QColor kCallControl{0xFF, 0xFF, 0xFF, 0x29}; // a round in-call control on the dark screen
inline const QColor kCallControlDisabled{0xFF, 0xFF, 0xFF, 0x10};

// Type sizes, in pixels
inline constexpr int kCaptionSize = 12;
inline constexpr int kBodySize = 14;
inline constexpr int kTitleSize = 15;
inline constexpr int kHeadingSize = 18;
inline constexpr int kDisplaySize = 22;

// Spacing, in pixels
inline constexpr int kGapSmall = 4;
inline constexpr int kGap = 8;
inline constexpr int kGapMedium = 12;
inline constexpr int kGapLarge = 16;
inline constexpr int kGapHuge = 24;

// Radii, in pixels
inline constexpr qreal kRadiusSmall = 6;
inline constexpr qreal kRadius = 10;
inline constexpr qreal kRadiusLarge = 16;

// Heights of controls, in pixels
inline constexpr int kControlHeight = 40;
inline constexpr int kDenseControlHeight = 34;
inline constexpr int kIconSize = 20;
inline constexpr int kIconButtonSize = 36;
inline constexpr int kTileHeight = 64;
inline constexpr int kFocusWidth = 2;

enum class TextStyle { Caption, Body, BodyStrong, Title, Heading, Display };

// The font of a text style, with the Chinese face first and colour emoji after it.
QFont font(TextStyle style);
// Colour emoji first, for text that is only emoji, such as the cells of an emoji panel: some (⚠️) would otherwise
// come out plain from the Chinese face.
QFont emojiFont(int pixelSize);

// Sets the application's font and palette, so that whatever Qt paints by itself matches the kit, and makes every
// tooltip show its text literally.
void apply(QApplication &application);

// Shows the text as a tooltip, literally.
void showToolTip(QPoint globalPosition, const QString &text, QWidget *owner);

// A rounded ring around a control that has the keyboard focus.
void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius);

} // namespace dravik::theme
