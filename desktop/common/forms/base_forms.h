// The bases of every window of the desktop programs, subclassed in code.
//   TThemedForm    follows theme and font changes and keeps its client size over them.
//   TExtendedForm  owns its placement (kept in the settings store with the form's own values), the commands that it
//                  forbids and its snapping; adds the modal result, the close query, key preview, file drops, full
//                  screen and the after-shown hook.
//   TExtendedDlgForm  a sizeable dialog without minimise, maximise and restore.
// Every form is a top-level QDialog: Esc closes a form only through its cancel button, Enter presses its default one.
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/controls/services/message_box.h"

class QPushButton;

namespace velmora {

class TCustomIniFile;
class TFormPlacement;
class TFormPreventer;
class TFormResizer;

enum class TFormBorderStyle { bsSizeable, bsSingle, bsDialog, bsNone };
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

class TThemedForm : public QDialog {
public:
    explicit TThemedForm(QWidget* parent = nullptr);

    bool UseScreenFont() const { return useScreenFont_; }
    void SetUseScreenFont(bool use) { useScreenFont_ = use; }
    int SavedClientWidth() const { return savedClientWidth_; }
    int SavedClientHeight() const { return savedClientHeight_; }

    // Session notices keep their state only: the desktop session tells no program of switches.
    virtual void SessionChange(int sessionId, int changeCode);
    // Runs once before the form is first shown and after every theme or font change. Call the base first.
    virtual void UpdateTheme();

protected:
    bool event(QEvent* event) override;
    // Whether the form is at least as wide as its title bar needs to show its caption whole: dialogs are.
    virtual bool FitsCaption() const { return true; }

private:
    void PostUpdateTheme();
    void FitCaption();

    bool useScreenFont_ = true;
    bool themed_ = false;
    int savedClientWidth_ = 0;
    int savedClientHeight_ = 0;
};

class TExtendedForm : public TThemedForm {
public:
    explicit TExtendedForm(QWidget* parent = nullptr);
    ~TExtendedForm() override;

    TFormPreventer& Preventer() { return *preventer_; }
    TFormPlacement& Placement() { return *placement_; }
    TFormResizer& Resizer() { return *resizer_; }

    // Called with the snap rectangle of a move or a resize, which a form may change.
    virtual void AdjustSnapRect(const QRect& window, QRect& snap);
    virtual void BeforeLoadSettings(TCustomIniFile& settings);
    virtual void LoadSettings(TCustomIniFile& settings);
    virtual void SaveSettings(TCustomIniFile& settings);

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    bool StayOnTop() const { return stayOnTop_; }
    void SetStayOnTop(bool onTop);
    // Borderless over the whole of its monitor; off brings the frame and the bounds back.
    void SetFullScreen(bool fullScreen);
    bool FullScreen() const { return fullScreen_; }

    // Setting a result other than mrNone closes a form that is shown modally.
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    TModalResult ShowModal();
    // Esc presses this button; Enter presses the default button, which keeps the focus where it is.
    void SetCancelButton(QPushButton* button) { cancelButton_ = button; }

    // Asked before the form closes: a false answer, an exception or a silent abort keeps it open.
    std::function<void(bool& canClose)> OnCloseQuery;
    virtual bool CloseQuery();
    // After the form has been allowed to close; the action says what becomes of it.
    std::function<void(TCloseAction& action)> OnClose;

    // With key preview the form sees every key of its controls first; true takes the key.
    void SetKeyPreview(bool preview);
    std::function<bool(QKeyEvent& key)> OnKeyPreview;
    virtual bool PreviewKey(QKeyEvent& key);

    // Files dropped from a file manager.
    void SetAcceptFiles(bool accept);
    std::function<void(const std::vector<std::filesystem::path>& files)> OnDropFiles;
    virtual void FilesDropped(const std::vector<std::filesystem::path>& files);

    // Once, when the form is on the screen for the first time.
    std::function<void()> OnAfterShown;
    virtual void AfterShown();

    // The normal bounds, which the placement keeps also while the form is maximised.
    QRect NormalBounds() const;

    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    bool FitsCaption() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TFormPreventer;
    void ApplyWindowFlags();
    void RememberNormalBounds();

    std::unique_ptr<TFormPreventer> preventer_;
    std::unique_ptr<TFormPlacement> placement_;
    std::unique_ptr<TFormResizer> resizer_;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSizeable;
    TModalResult modalResult_ = TModalResult::mrNone;
    QPushButton* cancelButton_ = nullptr;
    QRect normalBounds_;
    QRect boundsBeforeFullScreen_;
    std::pair<QSize, QSize> limitsBeforeFixing_;
    bool stayOnTop_ = false;
    bool fullScreen_ = false;
    bool keyPreview_ = false;
    bool shownOnce_ = false;
    bool closing_ = false;
    bool sizeFixed_ = false;
};

class TExtendedDlgForm : public TExtendedForm {
public:
    explicit TExtendedDlgForm(QWidget* parent = nullptr);
};

// The forms, the active one first and the others in the order in which they were last active.
std::vector<TExtendedForm*> FormsFrontToBack();

// The form's modal loop with its result.
TModalResult ShowModalForm(TExtendedForm& form);

}  // namespace velmora
