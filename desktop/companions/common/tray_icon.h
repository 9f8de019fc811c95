// One icon with a tooltip in the notification area, whose clicks become events and whose right click opens a menu
// that the program may refuse. On a desktop without a notification area nothing is shown, and the rest still works.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class TTrayIcon2 {
public:
    static constexpr int kMaxHint = 127;

    TTrayIcon2();
    ~TTrayIcon2();
    TTrayIcon2(const TTrayIcon2&) = delete;
    TTrayIcon2& operator=(const TTrayIcon2&) = delete;

    void SetIcon(const QIcon& icon);
    // The list's picture at ImageIndex wins over Icon while there is one.
    void SetImages(std::vector<QIcon> images);
    void SetImageIndex(int index);
    // Only the part before "|", cut to 127 characters.
    void SetHint(std::string_view hint);
    std::string ShownHint() const { return shownHint_; }
    void SetPopupMenu(QMenu* menu, bool autoPopup = true);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(bool& allowPopup)> OnPopup;

    // What a click, a double click or a right click does; the icon's signals come here.
    void Click();
    void DblClick();
    void Popup();

    QSystemTrayIcon& Icon() { return icon_; }

private:
    void Update();

    QSystemTrayIcon icon_;
    QIcon ownIcon_;
    std::vector<QIcon> images_;
    int imageIndex_ = 0;
    std::string shownHint_;
    QPointer<QMenu> menu_;
    bool autoPopup_ = true;
    bool visible_ = false;
};

// The program's own picture for its icon.
QIcon RuntimeIcon();
QIcon ServerIcon();
QIcon OpcServerIcon();

// Ends the program's event loop once `fd` becomes readable, as a stop request does; nothing for a negative one.
std::unique_ptr<QObject> QuitWhenReadable(int fd);

}  // namespace velmora
