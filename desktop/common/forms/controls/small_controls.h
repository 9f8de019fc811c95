// The small widgets that forms put beside their lists and grids: a size grip that keeps to its parent's corner, a
// tree with multi-selection, a date-time picker that keeps the time when a date is picked, a three-state check image,
// and a hint window that stays on its monitor.
#pragma once

#include <QDateTimeEdit>
#include <QIcon>
#include <QLabel>
#include <QSizeGrip>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/hint_text.h"

namespace velmora {

class TSizeGrip : public QSizeGrip {
public:
    explicit TSizeGrip(QWidget& parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
};

class TExtTreeView : public QTreeWidget {
public:
    explicit TExtTreeView(QWidget* parent = nullptr);

    bool MultiplyExpand = true;  // "*" on the keypad expands all children
    bool ShowDragImage = false;
    bool RightClickSelect = true;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TExDateTimePicker : public QDateTimeEdit {
public:
    explicit TExDateTimePicker(QWidget* parent = nullptr);

    // With it, picking a date in the calendar keeps the time of day.
    bool UseDateWithTime = false;
    std::function<void()> OnDateTimeCorrect;

private:
    QTime kept_;
};

enum class TCheckImageState { cisNone, cisOk, cisWarning, cisError };

class TCheckImage : public QLabel {
public:
    explicit TCheckImage(QWidget* parent = nullptr);

    // The pictures of the three states, by index into `images`; -1 for none.
    void SetImages(std::vector<QIcon> images, int okIndex, int warningIndex, int errorIndex);
    TCheckImageState State() const { return state_; }
    void SetState(TCheckImageState state);
    bool AutoSize = false;

private:
    void Refresh();

    std::vector<QIcon> images_;
    int indexes_[3] = {-1, -1, -1};
    TCheckImageState state_ = TCheckImageState::cisNone;
};

// A word-wrapped hint in the system's hint font and colours, moved onto the monitor nearest its corner. While the
// application animates tooltips it fades in, or slides away from the mouse pointer, for a tenth of a second.
class TExHintWindow : public QLabel {
public:
    static constexpr int kAnimationMilliseconds = 100;

    TExHintWindow();

    void ActivateHint(QPoint at, std::string_view text);
    // Where a hint of that size goes when asked for at `at`.
    static QRect PlaceOnMonitor(QRect hint);
    // The text's lines, wrapped only beyond 1024 pixels, with the hint's margins around them.
    QSize SizeFor(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Effect { Fade, SlideDown, SlideUp };
    void Animate(Effect effect);
};

// Makes the hint window the one that shows every tip of the program: those that widgets carry, and those that the
// program's controls ask for. Returns the one it replaces, for the program to put back at its end, while its
// application still exists.
THintWindowClass InstallExHintWindow();
void RemoveExHintWindow(THintWindowClass previous);
// The window that shows the program's tips once it is installed; none before.
TExHintWindow* ProgramHintWindow();

// The progress and recent items of the program's task-bar button. The progress goes to the desktop as the launcher
// entry of the program's desktop file; a recent item becomes a launcher among the desktop's recently used files.
struct TJumpTask {
    std::string path, arguments, workingDirectory, title, description, iconLocation;
    int iconIndex = 0;
};

class TTaskbarButton {
public:
    enum class ProgressState { None = 0, Indeterminate = 1, Normal = 2, Error = 4, Paused = 8 };

    static TTaskbarButton& Instance();

    std::string AppId;
    int Position() const { return position_; }
    void SetPosition(int position);
    ProgressState State() const { return state_; }
    void SetState(ProgressState state);
    // Throws when the launcher cannot be written.
    void AddRecent(TJumpTask task);
    const std::vector<TJumpTask>& Recent() const { return recent_; }

private:
    void Publish() const;

    int position_ = 0;
    ProgressState state_ = ProgressState::None;
    std::vector<TJumpTask> recent_;
};

}  // namespace velmora
