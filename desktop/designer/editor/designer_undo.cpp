// The designer's undo steps: each names the components it concerns and holds their stored text, written with every
// property, so that replaying a step brings back exactly what was there.
#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "desktop/designer/editor/designer.h"
#include "desktop/designer/model/record_parser.h"
#include "desktop/designer/model/undo_journal.h"
#include "platform/base/format.h"
#include "platform/base/string_list.h"
#include "platform/base/wait_cursor.h"
#include "platform/components/component_text.h"
#include "platform/components/filer.h"
#include "platform/components/text/parser.h"
#include "platform/components/writer.h"
#include "platform/os/bytes.h"

namespace velmora {
namespace {

// One component of a step, as it is read back, in the step's block. The journal never leaves the process, so names
// are kept whole.
struct UndoRecord {
    std::string_view name;
    std::string_view parent;  // of the control that stands for the component; empty for none
    int index = -1;           // of a deleted control, its place among the parent's controls
    std::string_view text;
};

// Writes a step's records into its block as they are made, each text copied once, behind the room for the step's
// header, so that the block becomes the step without another copy.
class RecordWriter {
public:
    RecordWriter(std::size_t count, std::size_t expectedSize) {
        block_.reserve(TVelDesignerUndoData::kHeaderSize + expectedSize);
        block_.resize(TVelDesignerUndoData::kHeaderSize);
        ByteWriter{block_}.I32Le(static_cast<std::int32_t>(count));
    }

    void Add(std::string_view name, std::string_view parent, int index, std::string_view text) {
        Text(name);
        Text(parent);
        ByteWriter{block_}.I32Le(index);
        Text(text);
    }

    std::size_t Size() const { return block_.size() - TVelDesignerUndoData::kHeaderSize; }
    Bytes Take() { return std::move(block_); }

private:
    void Text(std::string_view text) {
        ByteWriter{block_}.U32Le(static_cast<std::uint32_t>(text.size()));
        const ByteView bytes = AsBytes(text);
        block_.insert(block_.end(), bytes.begin(), bytes.end());
    }

    Bytes block_;
};

std::vector<UndoRecord> ReadRecords(ByteView block) {
    ByteReader in{block};
    const std::int32_t count = in.I32Le();
    // Each record takes at least its three lengths and its place, so that a count that does not fit is not believed.
    constexpr std::size_t kLeastRecord = 4 * sizeof(std::uint32_t);
    std::vector<UndoRecord> records;
    records.reserve(std::min(static_cast<std::size_t>(std::max(count, 0)), block.size() / kLeastRecord));
    const auto text = [&] { return in.Text(in.U32Le()); };
    for (std::int32_t i = 0; i < count && in.Ok(); ++i) {
        UndoRecord record;
        record.name = text();
        record.parent = text();
        record.index = in.I32Le();
        record.text = text();
        if (in.Ok()) records.push_back(std::move(record));
    }
    return records;
}

}  // namespace

void TVelDesigner::SetUndoFileName(const std::string& name) {
    if (name == undoFileName_ && undo_) return;
    undoFileName_ = name;
    if (!undo_) undo_ = std::make_unique<TBaseUndoRedo>(kUndoCapacity);
    undo_->SetFileName(name);
}

std::unique_ptr<TVelDesignerUndoData> TVelDesigner::MakeUndoData(DesignerUndoKind kind,
                                                                 const TComponentSelection& list) {
    if (list.empty()) return nullptr;
    auto data = std::make_unique<TVelDesignerUndoData>(kind);
    try {
        if (kind == DesignerUndoKind::Reordered) {
            TControl* const first = ControlOf(*list.front());
            if (first == nullptr || first->Parent() == nullptr) return nullptr;
            TWinControl& parent = *first->Parent();
            std::string text = parent.Name() + "\r\n";
            for (TControl* const child : parent.Controls()) {
                if (!child->Name().empty()) text += child->Name() + "\r\n";
            }
            text.push_back('\0');
            data->SetBlock1(AsBytes(text));
        } else {
            const StoreAllPropertiesSection storeAll;
            // A step is sized ahead by the last one of its kind, per record and never beyond the last one's
            // size: a large move repeated is then written without its block growing and being copied again.
            TRecordBlockSize& last = lastRecordBlocks_.at(static_cast<std::size_t>(kind));
            const std::size_t expected =
                last.records == 0 ? 0 : std::min(last.bytes, last.bytes / last.records * list.size());
            RecordWriter records{list.size(), expected + expected / 8};
            // Only a delete's undo puts controls back at their places; each parent's are counted once.
            std::unordered_map<const TWinControl*, std::unordered_map<const TControl*, int>> places;
            const auto placeOf = [&](const TControl& control) {
                const auto [known, fresh] = places.try_emplace(control.Parent());
                if (fresh) {
                    int index = 0;
                    for (const TControl* const child : control.Parent()->Controls()) known->second[child] = index++;
                }
                return known->second.at(&control);
            };
            std::string text;  // room that each record's text is printed in
            for (TComponent* const component : list) {
                std::string_view parent;
                int index = -1;
                if (TControl* const control = ControlOf(*component); control != nullptr && control->Parent()) {
                    parent = control->Parent()->Name();
                    if (kind == DesignerUndoKind::Deleted) index = placeOf(*control);
                }
                // Undoing an insertion deletes by name, and nothing redoes one: its records need no text, which
                // would cost as much as the copy itself for a large paste.
                text.clear();
                if (kind != DesignerUndoKind::Inserted) {
                    const bool leaveChildren =
                        kind == DesignerUndoKind::Changed && FastCast<TControl>(component) != nullptr;
                    WriteComponentText(*component, leaveChildren, text);
                }
                records.Add(component->Name(), parent, index, text);
            }
            last = {.bytes = records.Size(), .records = list.size()};
            data->TakeBlock1(records.Take());
        }
    } catch (const std::exception&) {
        return nullptr;
    }
    if (kind != DesignerUndoKind::Inserted) DoUndoEvent(*data, static_cast<int>(kind), true);
    return data;
}

std::unique_ptr<TVelDesignerUndoData> TVelDesigner::MakeSelectionUndoData() {
    return MakeUndoData(DesignerUndoKind::Changed, selection_);
}

std::unique_ptr<TVelDesignerUndoData> TVelDesigner::MakeChangeUndoData(const TComponentSelection& list) {
    return MakeUndoData(DesignerUndoKind::Changed, list);
}

std::unique_ptr<TVelDesignerUndoData> TVelDesigner::MakeInsertUndoData(TComponent& component) {
    return MakeUndoData(DesignerUndoKind::Inserted, {&component});
}

void TVelDesigner::StoreUndoData(const TVelDesignerUndoData& data) {
    if (!undo_ || !data.HasData()) return;
    if (!undo_->Active()) undo_->Activate();
    undo_->AddEntry(static_cast<std::uint8_t>(data.Kind()), data.Data());
}

void TVelDesigner::DoUndoEvent(TVelDesignerUndoData& data, int kind, bool stored) {
    if (OnUndoData && data.HasData()) OnUndoData(*this, data, static_cast<DesignerUndoKind>(kind), stored);
}

void TVelDesigner::SaveUndo(DesignerUndoKind kind, const TComponentSelection& list) {
    if (!undo_ || list.empty()) return;
    if (!undo_->Active()) undo_->Activate();
    if (const std::unique_ptr<TVelDesignerUndoData> data = MakeUndoData(kind, list)) StoreUndoData(*data);
}

DesignerUndoKind TVelDesigner::Undo() {
    if (IsSourceReadOnly() || !undo_ || !undo_->CanUndo()) return DesignerUndoKind::None;
    const WaitCursor busy;
    DesignerUndoKind kind = DesignerUndoKind::None;
    try {
        TUndoData step = undo_->Undo();
        if (step.valid && step.kind != 0 && !step.data.empty()) {
            TVelDesignerUndoData data{std::move(step)};
            kind = data.Kind();
            switch (kind) {
                case DesignerUndoKind::Inserted: ReplayInserted(data); break;
                case DesignerUndoKind::Deleted: ReplayDeleted(data); break;
                case DesignerUndoKind::Changed: ReplayChanged(data); break;
                case DesignerUndoKind::Reordered: ReplayOrder(data); break;
                case DesignerUndoKind::None: break;
            }
        }
    } catch (const std::exception& error) {
        Modified();
        throw Exception{
            Format("Не удается отменить последнюю операцию из-за следующей ошибки:\r\n%s"_cp, error.what())};
    }
    Modified();
    return kind;
}

void TVelDesigner::ReplayInserted(TVelDesignerUndoData& data) {
    for (const UndoRecord& record : ReadRecords(data.Block1())) DeleteComponentByName(record.name);
    DoUndoEvent(data, static_cast<int>(DesignerUndoKind::Deleted), false);
    const TComponentSelection remaining = selection_;
    SetSelection(remaining);
    if (selection_.empty()) SelectComponent(root_);
    FireComponentEvent(nullptr, nullptr, TComponentEventCode::UndoInsertRemoved);
}

void TVelDesigner::ReplayDeleted(TVelDesignerUndoData& data) {
    std::vector<UndoRecord> records = ReadRecords(data.Block1());
    // Lowest place first, so that every one comes back where it was among its siblings.
    std::ranges::stable_sort(records, {}, &UndoRecord::index);
    TComponentSelection restored;
    std::vector<std::pair<TControl*, int>> places;
    std::vector<std::pair<TWinControl*, int>> tabPlaces;
    std::vector<TUnresolvedReference> unresolved;
    for (const UndoRecord& record : records) {
        TWinControl* parent = root_;
        if (!record.parent.empty() && record.parent != root_->Name()) {
            parent = FastCast<TWinControl>(GetComponent(record.parent));
            if (parent == nullptr) continue;
        }
        std::vector<Owned<TComponent>> read;
        TextToComponents(record.text, 0, 1, read, &unresolved);
        if (read.empty() || !read.front()) continue;
        TComponent& component = *read.front().Detach();
        if (auto* const windowed = FastCast<TWinControl>(&component)) {
            if (windowed->TabOrder() >= 0) tabPlaces.emplace_back(windowed, windowed->TabOrder());
        }
        Adopt(component, *parent);
        restored.push_back(&component);
        if (TControl* const control = ControlOf(component); control != nullptr && record.index >= 0) {
            places.emplace_back(control, record.index);
        }
    }
    for (const auto& [control, index] : places) {
        if (control->Parent() != nullptr) control->Parent()->SetControlIndex(*control, index);
    }
    std::ranges::stable_sort(tabPlaces, {}, &std::pair<TWinControl*, int>::second);
    for (const auto& [windowed, order] : tabPlaces) windowed->SetTabOrder(order);
    ResolveReferences(restored, nullptr, &unresolved);
    DoUndoEvent(data, static_cast<int>(DesignerUndoKind::Inserted), false);
    SetSelection(restored);
    if (selection_.empty()) SelectComponent(root_);
    FireComponentEvent(nullptr, nullptr, TComponentEventCode::UndoDeleteRestored);
    frame_.ShowDots();
}

void TVelDesigner::ReplayChanged(TVelDesignerUndoData& data) {
    const std::vector<UndoRecord> records = ReadRecords(data.Block1());
    TComponentSelection restored;
    restored.reserve(records.size());
    TRecordParser parser;
    TComponentReader reader;
    // The records come in the order of the selection they were made from, mostly that of the root's own components:
    // the one after the last found so is asked for the name before the root's name index is. Names are unique among
    // the root's own, so either gives the same component; an empty name is not, and names none.
    const TComponentList& owned = root_->Components();
    std::size_t next = 0;
    const auto find = [&](std::string_view name) {
        if (name.empty()) return static_cast<TComponent*>(nullptr);
        if (next < owned.size() && EqualsNoCase(owned[next]->Name(), name) && !EqualsNoCase(root_->Name(), name))
            return owned[next++];
        return GetComponent(name);
    };
    for (const UndoRecord& record : records) {
        TComponent* const component = find(record.name);
        if (component == nullptr) continue;
        if (auto* const docks = ToolOf<IVelDockTool>(component)) docks->UnlinkAllDocks();
        TComponent& readRoot = component->Owner() != nullptr ? *component->Owner() : *component;
        reader.ReadInto(parser.Parse(record.text), *component, readRoot);
        if (component->Owner() != root_) continue;
        restored.push_back(component);
        if (auto* const scaled = ToolOf<IVelScaleTool>(component)) {
            scaled->UpdateScale();
            scaled->SetScale(root_->GetScale());
        }
        if (TComponentContainer* const container = GetContainer(*component, false)) container->UpdateBounds();
    }
    DoUndoEvent(data, static_cast<int>(DesignerUndoKind::Changed), false);
    if (!restored.empty()) SetSelection(restored);
    if (selection_.empty()) SelectComponent(root_);
    FireComponentEvent(nullptr, nullptr, TComponentEventCode::UndoChangeRestored);
    frame_.ShowDots();
}

void TVelDesigner::ReplayOrder(TVelDesignerUndoData& data) {
    const ByteView block = data.Block1();
    std::string text{AsText(block)};
    if (const std::size_t end = text.find('\0'); end != std::string::npos) text.resize(end);
    TStringList lines;
    lines.SetText(text);
    if (lines.Empty()) return;
    TComponent* const found = EqualsNoCase(lines[0], root_->Name()) ? root_ : GetComponent(lines[0]);
    auto* const parent = FastCast<TWinControl>(found);
    if (parent != nullptr) {
        int position = 0;
        for (int i = 1; i < lines.Count(); ++i) {
            for (TControl* const child : parent->Controls()) {
                if (EqualsNoCase(child->Name(), lines[i])) {
                    parent->SetControlIndex(*child, position++);
                    break;
                }
            }
        }
    }
    DoUndoEvent(data, static_cast<int>(DesignerUndoKind::Reordered), false);
    FireComponentEvent(nullptr, nullptr, TComponentEventCode::UndoChangeRestored);
}

}  // namespace velmora
