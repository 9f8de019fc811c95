#include "platform/ui/graphics/themed_parts.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOption>

#include "platform/base/scope_exit.h"

namespace velmora {
namespace {

using enum TPartState;

constexpr int kOutlineDarkness = 140;  // per cent
constexpr int kGrooveWidth = 5;

template <class Option>
Option OptionFor(const QRect& rect, TPartStates states) {
    Option option;
    option.rect = rect;
    option.palette = QApplication::palette();
    option.state = QStyle::State_Active;
    option.state.setFlag(QStyle::State_Enabled, !states.Has(Disabled));
    option.state.setFlag(QStyle::State_MouseOver, states.Has(Hot));
    option.state.setFlag(QStyle::State_HasFocus, states.Has(Focused));
    option.state |= states.Has(Pressed) ? QStyle::State_Sunken : QStyle::State_Raised;
    option.state |= states.Has(Grayed)    ? QStyle::State_NoChange
                    : states.Has(Checked) ? QStyle::State_On
                                          : QStyle::State_Off;
    if (states.Has(Disabled)) option.palette.setCurrentColorGroup(QPalette::Disabled);
    return option;
}

template <class Option>
void DrawPrimitive(QPainter& painter, QStyle::PrimitiveElement element, const QRect& rect, TPartStates states) {
    const auto option = OptionFor<Option>(rect, states);
    QApplication::style()->drawPrimitive(element, &option, &painter);
}

void DrawButton(QPainter& painter, const QRect& rect, TPartStates states) {
    auto option = OptionFor<QStyleOptionButton>(rect, states);
    option.features.setFlag(QStyleOptionButton::DefaultButton, states.Has(Default));
    QApplication::style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &option, &painter);
}

void DrawTab(QPainter& painter, const QRect& rect, TPartStates states) {
    auto option = OptionFor<QStyleOptionTab>(rect, states);
    option.position = QStyleOptionTab::OnlyOneTab;
    option.state.setFlag(QStyle::State_Selected, states.Has(Checked));
    // The style blends a selected tab into the pane below it by a fill whose height grows with the tab's distance
    // from the top of the painter, so that far down a surface it wipes the pane: the tab keeps to its own rectangle.
    painter.setClipRect(rect, Qt::IntersectClip);
    QApplication::style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter);
}

void DrawHeader(QPainter& painter, const QRect& rect, TPartStates states) {
    const auto option = OptionFor<QStyleOptionHeader>(rect, states);
    QApplication::style()->drawControl(QStyle::CE_HeaderSection, &option, &painter);
}

// The style's own frames also fill their inside.
void DrawOutline(QPainter& painter, const QRect& rect, const QBrush& inside = Qt::NoBrush) {
    painter.setPen(QApplication::palette().window().color().darker(kOutlineDarkness));
    painter.setBrush(inside);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void DrawGroove(QPainter& painter, const QRect& rect, TPartStates states) {
    QRect groove{{}, states.Has(Vertical) ? QSize{kGrooveWidth, rect.height()} : QSize{rect.width(), kGrooveWidth}};
    groove.moveCenter(rect.center());
    DrawOutline(painter, groove, QApplication::palette().midlight());
}

}  // namespace

bool DrawThemedPart(QPainter& painter, TPart part, const QRect& rect, TPartStates states) {
    painter.save();
    const ScopeExit restore{[&] { painter.restore(); }};
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    switch (part) {
        case TPart::PushButton:
        case TPart::SliderThumb:
        case TPart::ScrollThumb: DrawButton(painter, rect, states); break;
        case TPart::ToolButton:
            if (states.Has(Hot) || states.Has(Pressed) || states.Has(Checked)) DrawButton(painter, rect, states);
            break;
        case TPart::CheckBox:
            DrawPrimitive<QStyleOptionButton>(painter, QStyle::PE_IndicatorCheckBox, rect, states);
            break;
        case TPart::RadioButton:
            DrawPrimitive<QStyleOptionButton>(painter, QStyle::PE_IndicatorRadioButton, rect, states);
            break;
        case TPart::SliderTrack: DrawGroove(painter, rect, states); break;
        case TPart::HeaderSection: DrawHeader(painter, rect, states); break;
        case TPart::Tab: DrawTab(painter, rect, states); break;
        case TPart::EditFrame:
        case TPart::GroupFrame:
        case TPart::TabPane: DrawOutline(painter, rect); break;
        default: return false;
    }
    return true;
}

}  // namespace velmora
