// The common dialog in which a user composes the channels of a trend: up to 20, each fed by a point, with its line,
// markers, value format, scale mode and user range. It edits copies held as channel records and hands them back;
// finding and choosing points is left to what derives from it.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "desktop/common/forms/base_forms.h"
#include "desktop/trends/views/trend_channels.h"
#include "platform/base/string_list.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmora {

// The value formats offered for one data type.
struct TTypeFormatItem {
    std::int16_t DataType = 0;
    TStringList Formats;
};

class TTypeFormatItems {
public:
    int Add(std::int16_t dataType);
    TTypeFormatItem* Find(std::int16_t dataType);
    int IndexOf(std::int16_t dataType) const;
    int Count() const { return static_cast<int>(items_.size()); }
    TTypeFormatItem& operator[](int index) { return *items_[static_cast<std::size_t>(index)]; }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TTypeFormatItem>> items_;
};

class TfmCommonTrendDlg : public TExtendedForm {
public:
    using ApplyHandler =
        std::function<void(TfmCommonTrendDlg& dialog, std::vector<TrendChannelRecord>& channels, bool& modified)>;
    using ParamsHandler = std::function<void(TrendChannelRecord& record, bool& ok)>;

    static constexpr int kMaxChannels = kMaxTrendChannels;

    explicit TfmCommonTrendDlg(QWidget* parent = nullptr);
    ~TfmCommonTrendDlg() override;

    void SetChannels(std::intptr_t context, std::vector<TrendChannelRecord>& list);
    void TakeChannels(std::vector<TrendChannelRecord>& list);
    const std::vector<TrendChannelRecord>& Channels() const { return channels_; }
    std::intptr_t Context() const { return context_; }
    bool Modified() const { return modified_; }
    int Selected() const;
    void Select(int index);
    TTypeFormatItems& FormatItems() { return formatItems_; }
    QComboBox& MarkerTypeList() { return *markerType_; }

    // The commands, as the buttons, the menu and the keys run them.
    void AddPoint();
    void ChangePoint();
    void DeleteChannel();
    void DeleteAll();
    void MoveChannel(int from, int to);
    void Confirm();
    void Apply();
    // True when an error was found and shown.
    virtual bool Validate();
    virtual void UpdateControls();

    // The next colour for a new channel.
    TColor NextFreeColor() const;
    // What the list shows of a channel.
    virtual std::string GetChannelText(const TrendChannelRecord& record) const;

    ApplyHandler OnApply;
    ParamsHandler OnGetChannelParams;

protected:
    virtual bool GetChannelParams(TrendChannelRecord& record);
    virtual void ClearSourceMarks() {}
    virtual std::string GetPointDescription(std::int32_t pointId) = 0;
    virtual std::string GetPointName(std::int32_t pointId) = 0;
    virtual bool FindPointId(std::string_view name, std::int32_t& pointId) = 0;
    virtual std::string GetVarCaption(std::string_view varName) const { return std::string{varName}; }
    virtual bool SelectPoint(std::int32_t& pointId) = 0;
    // "Добавить Переменную": a dialog whose channels can read variables adds one.
    virtual void AddVariable() {}

    QComboBox& VarCombo() const { return *varCombo_; }
    QPushButton& PointCommandButton() const { return *point_; }
    QTabWidget& Pages() const { return *pages_; }
    QListWidget& ChannelList() const { return *list_; }
    // The grid of the page "Источник": the point row 0, the variable row 1, three columns.
    QGridLayout& SourceLayout() const;
    TrendChannelRecord* CurrentRecord() { return Current(); }
    // Appends the record with its caption, selects it and marks the channels modified.
    void AppendChannel(TrendChannelRecord record);
    void RefreshChannelText(int index) { RefreshItem(index); }
    void SetChannelsModified() { MarkModified(); }

    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void RefreshList();
    void RefreshItem(int index);
    void MarkModified();
    TrendChannelRecord* Current();
    int IndexOfPoint(std::int32_t pointId, int except = -1) const;
    void PointEdited();
    void PointLeft();
    void ColorChosen(int index);
    void WidthChosen(int index);
    void MarkerFillChosen(int index);
    void MarkerSizeChosen(int index);
    void FormatChosen();
    void ScaleModeChosen(int index);
    bool LimitLeft(bool maximum);
    bool AskInteger(std::string_view caption, std::string_view prompt, int& value);

    std::vector<TrendChannelRecord> channels_;
    std::intptr_t context_ = 0;
    bool modified_ = false;
    bool updating_ = false;
    TTypeFormatItems formatItems_;

    QListWidget* list_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* point_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* apply_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QRadioButton* pointSource_ = nullptr;
    QRadioButton* varSource_ = nullptr;
    QLineEdit* pointEdit_ = nullptr;
    QPushButton* pointButton_ = nullptr;
    QComboBox* varCombo_ = nullptr;
    QCheckBox* deleteOnError_ = nullptr;
    QComboBox* color_ = nullptr;
    QComboBox* width_ = nullptr;
    QCheckBox* interpolation_ = nullptr;
    QComboBox* markerType_ = nullptr;
    QComboBox* markerFill_ = nullptr;
    QComboBox* markerSize_ = nullptr;
    QComboBox* format_ = nullptr;
    QComboBox* scaleMode_ = nullptr;
    QLineEdit* minEdit_ = nullptr;
    QLineEdit* maxEdit_ = nullptr;
    QLineEdit* dataType_ = nullptr;
    QListWidget* limits_ = nullptr;
};

}  // namespace velmora
