// How a control follows a data set. A data source names the data set, and each link of the source hears of its changes
// and keeps a window of rows around the current one. The three may be destroyed in any order.
#pragma once

#include <vector>

#include "platform/data/data_set.h"

namespace velmora {

class TDataLink;

class TDataSource {
public:
    explicit TDataSource(TDataSet* dataSet = nullptr) { SetDataSet(dataSet); }
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;
    ~TDataSource();

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

private:
    friend class TDataSet;
    friend class TDataLink;

    void Notify(DataEvent event, TField* field = nullptr);

    TDataSet* dataSet_ = nullptr;
    std::vector<TDataLink*> links_;
};

class TDataLink {
public:
    // While it lives, the fields, RecNo and GetBookmark of the data set show another row of the window, for painting.
    class [[nodiscard]] Peek {
    public:
        Peek(const TDataLink& link, int record);
        Peek(const Peek&) = delete;
        Peek& operator=(const Peek&) = delete;
        ~Peek() { dataSet_.peeked_ = previous_; }

    private:
        TDataSet& dataSet_;
        std::optional<std::size_t> previous_;
    };

    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    bool ReadOnly = false;

    TDataSource* DataSource() const { return source_; }
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const { return source_ ? source_->DataSet() : nullptr; }
    bool Active() const { return DataSet() && DataSet()->Active(); }
    bool Editing() const { return editing_; }
    // Starts an edit if that is allowed; true when one is under way.
    bool Edit();

    // The window holds at most BufferCount rows, always with the current one among them.
    int BufferCount() const { return bufferCount_; }
    void SetBufferCount(int count);
    int RecordCount() const;
    int ActiveRecord() const;
    int MoveBy(int distance) { return Active() ? DataSet()->MoveBy(distance) : 0; }

protected:
    // The data set was opened, closed or replaced: forget its fields.
    virtual void ActiveChanged() {}
    // Any row may have changed.
    virtual void DataSetChanged() {}
    // The cursor moved, and the window with it by `distance` rows (0 when it stayed).
    virtual void DataSetScrolled(int /*distance*/) { DataSetChanged(); }
    virtual void EditingChanged() {}
    // A field of the edited row was written.
    virtual void RecordChanged(TField& /*field*/) {}
    // The row is about to be posted: write what the control still holds.
    virtual void UpdateData() {}

private:
    friend class TDataSource;

    void Handle(DataEvent event, TField* field);
    void UpdateEditing();
    // Returns how far the window moved.
    int FollowCursor();

    TDataSource* source_ = nullptr;
    int bufferCount_ = 1;
    int firstRecord_ = 0;
    bool editing_ = false;
};

}  // namespace velmora
