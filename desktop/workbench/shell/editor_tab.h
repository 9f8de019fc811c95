// The page of the main window's tab control that hosts one editor: an IEC program editor, a scheme designer or a
// change journal. The tab owns its editor; an editor that goes by itself leaves the tab empty.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <string>

namespace velmora {

class IVelEditorTab {
public:
    virtual ~IVelEditorTab() = default;
    virtual std::string GetCaption() const = 0;
    virtual QWidget* GetEditor() const = 0;
    virtual std::int32_t GetEditorType() const = 0;
    virtual QWidget* GetTabSheet() = 0;
    virtual std::string GetProjectGUID() const = 0;
    virtual std::string GetServerName() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetEditor(QWidget* editor) = 0;
    virtual void SetEditorType(std::int32_t type) = 0;
    virtual void SetProjectGUID(const std::string& guid) = 0;
    virtual void SetServerName(const std::string& name) = 0;
    virtual bool CanClose() = 0;
    virtual bool IsDebuggerRunning() const = 0;
};

class TVelTabSheet : public QWidget, public IVelEditorTab {
public:
    explicit TVelTabSheet(QWidget* parent = nullptr);

    std::string GetCaption() const override { return caption_; }
    QWidget* GetEditor() const override { return editor_.data(); }
    std::int32_t GetEditorType() const override { return editorType_; }
    QWidget* GetTabSheet() override { return this; }
    std::string GetProjectGUID() const override { return projectGuid_; }
    std::string GetServerName() const override { return serverName_; }
    // Also the text of the tab in the tab control that holds the page.
    void SetCaption(const std::string& caption) override;
    void SetEditor(QWidget* editor) override;
    void SetEditorType(std::int32_t type) override { editorType_ = type; }
    void SetProjectGUID(const std::string& guid) override { projectGuid_ = guid; }
    void SetServerName(const std::string& name) override { serverName_ = name; }
    // No editor, or one without a close query, may close; an IEC editor asks to stop debugging and to save first.
    bool CanClose() override;
    bool IsDebuggerRunning() const override;

private:
    std::string caption_;
    QPointer<QWidget> editor_;
    std::string projectGuid_;
    std::string serverName_;
    std::int32_t editorType_ = 0;
};

}  // namespace velmora
