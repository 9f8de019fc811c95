// The drop-down lists of colours, line and fill styles and widths, painted by their dialogs.
#pragma once

#include <QComboBox>
#include <functional>

namespace velmora {

// A drop-down list whose items and closed box are painted by the dialog: `inBox` tells the closed box apart from
// the open list.
class TDrawnComboBox : public QComboBox {
public:
    using TDraw = std::function<void(QPainter& painter, const QRect& rect, int index, bool inBox, bool selected)>;
    explicit TDrawnComboBox(TDraw draw, QWidget* parent = nullptr);
    const TDraw& Draw() const { return draw_; }

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDraw draw_;
    bool listDrawn_ = false;
};

}  // namespace velmora
