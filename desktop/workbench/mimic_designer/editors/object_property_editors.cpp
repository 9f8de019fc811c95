// The editors that name the project's objects by their IDs, files and folders, element fonts, indicator styles and
// the scheme's variables.
#include <QFileDialog>

#include <unordered_map>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/elements/original_size.h"
#include "desktop/designer/model/notify_center.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/indicators/indicator_styles.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/media/sound_store.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/mimic/values/basic_value.h"
#include "desktop/trends/views/trend_channels.h"
#include "desktop/workbench/dialogs/choosers.h"
#include "desktop/workbench/mimic_designer/dialogs/exec_items_editor.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "desktop/workbench/mimic_designer/model/scheme_item_link.h"
#include "platform/base/format.h"
#include "platform/base/number_text.h"
#include "platform/base/strings.h"
#include "platform/controls/services/desktop_services.h"
#include "platform/os/cp1251.h"
#include "platform/ui/qt_values.h"

namespace velmora {
namespace {

using TValuesProc = std::function<void(const std::string&)>;

ISchemeTreeItem* EditorTreeItem(const TVelPropertyEditor& editor) {
    TDesignScheme* const scheme = EditorDesignScheme(editor);
    return scheme != nullptr ? scheme->TreeItem() : nullptr;
}

// The text of an object ID: none, deleted, its name, or the number without a project.
struct TIdTexts {
    std::string_view deleted;
    bool (ISchemeServerModule::*name)(std::int32_t, std::string&);
};
const TIdTexts kPointTexts{"(Точка удалена)"_cp, &ISchemeServerModule::GetPointName};
const TIdTexts kSchemeTexts{"(Мнемосхема удалена)"_cp, &ISchemeServerModule::GetSchemeName};
const TIdTexts kImageTexts{"(Изображение удалено)"_cp, &ISchemeServerModule::GetMediaName};
const TIdTexts kSoundTexts{"(Звук удален)"_cp, &ISchemeServerModule::GetMediaName};
const TIdTexts kArchiveTexts{"(Архив удален)"_cp, &ISchemeServerModule::GetArchiveName};

std::string IdText(const TVelPropertyEditor& editor, std::int64_t id, const TIdTexts& texts) {
    if (id < 0) return std::string{texts.deleted};
    if (id == 0) return {};
    ISchemeServerModule* const module = EditorServerModule(editor);
    if (module == nullptr) return std::to_string(id);
    std::string name;
    return (module->*texts.name)(static_cast<std::int32_t>(id), name) ? name : std::string{texts.deleted};
}

// Points

class TVelPointIdProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelPointIdProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrDialog | attrMultiSelect; }
    std::string GetValue() override { return IdText(*this, GetOrdValue(), kPointTexts); }
    void Edit() override {
        ISchemeTreeItem* const item = EditorTreeItem(*this);
        if (item == nullptr) return;
        std::int32_t id = static_cast<std::int32_t>(GetOrdValue());
        if (!BrowsePoint(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id)) return;
        Bind(id, IdText(*this, id, kPointTexts), false);
    }
    void SetValue(std::string_view text) override {
        ISchemeServerModule* const module = EditorServerModule(*this);
        if (module == nullptr) return;
        std::int32_t id = 0;
        if (!module->FindPointId(Trim(text), id)) return;
        Bind(id, std::string{text}, true);
    }

protected:
    virtual bool AcceptPointId(std::int32_t /*id*/) { return true; }
    virtual void RejectPointId(const std::string& /*text*/, std::int32_t /*id*/) {}
    virtual void Bind(std::int32_t id, const std::string& text, bool /*typed*/) {
        if (!AcceptPointId(id)) {
            RejectPointId(text, id);
            return;
        }
        WriteInUndoStep(*this, [&] { SetOrdValue(id); });
    }
};

// The destination point of an action: written without an undo step.
class TVelPointIdPropertyNoUndo : public TVelPointIdProperty {
    VELMORA_PROPERTY_EDITOR(TVelPointIdPropertyNoUndo, TVelPointIdProperty)

protected:
    void Bind(std::int32_t id, const std::string& /*text*/, bool /*typed*/) override {
        try {
            SetOrdValue(id);
        } catch (const std::exception& error) {
            RaisePropertyError(*this, error);
        }
    }
};

// A trend channel's point: one channel per point in a trend.
class TTrendChannelSrcIdProperty : public TVelPointIdProperty {
    VELMORA_PROPERTY_EDITOR(TTrendChannelSrcIdProperty, TVelPointIdProperty)

protected:
    bool AcceptPointId(std::int32_t id) override {
        auto* const source = dynamic_cast<TTrendValueSource*>(GetComponent(0));
        TTrendViewChannel* const own = source != nullptr ? source->Channel() : nullptr;
        auto* const channels = own != nullptr ? dynamic_cast<TTrendViewChannels*>(own->Collection()) : nullptr;
        if (channels == nullptr || channels->View() == nullptr) return false;
        // ID 0 is no point: any number of channels may be without one.
        if (id == 0) return true;
        for (int i = 0; i < channels->Count(); ++i) {
            const TTrendViewChannel& channel = (*channels)[i];
            if (&channel != own && channel.ValueSource().Kind() == TTrendValueKind::tsPoint &&
                channel.ValueSource().PointId() == id) {
                return false;
            }
        }
        return true;
    }
    void RejectPointId(const std::string& text, std::int32_t id) override {
        ShowWarningMsg(Format("Точка %s (номер: %d) уже добавлена в тренд"_cp, text, id), false);
    }
};

// A variable's point: set through the variable, which also takes the point's type.
class TSchemeVarPointIdProperty : public TVelPointIdPropertyNoUndo {
    VELMORA_PROPERTY_EDITOR(TSchemeVarPointIdProperty, TVelPointIdPropertyNoUndo)
    void SetValue(std::string_view text) override {
        if (Trim(text).empty()) {
            if (EditorServerModule(*this) != nullptr) Bind(0, {}, true);
            return;
        }
        TVelPointIdPropertyNoUndo::SetValue(text);
    }

protected:
    void Bind(std::int32_t id, const std::string& /*text*/, bool /*typed*/) override {
        WriteInUndoStep(*this, [&] {
            for (int i = 0; i < Count(); ++i) {
                if (auto* const var = dynamic_cast<TSchemeVar*>(GetComponent(i))) var->SetPointId(id);
            }
        });
        Modified();
    }
};

// Schemes

class TVelSchemeIdProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelSchemeIdProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrMultiSelect; }
    std::string GetValue() override { return IdText(*this, GetOrdValue(), kSchemeTexts); }
    void GetValues(const TValuesProc& proc) override {
        for (const TSchemeListEntry& scheme : Schemes()) proc(scheme.name);
    }
    // By name, then by SCHEME_NO; a text that names no scheme changes nothing.
    void SetValue(std::string_view text) override {
        ISchemeServerModule* const module = EditorServerModule(*this);
        std::int32_t id = 0;
        if (module == nullptr || !module->FindSchemeId(Trim(text), id)) return;
        WriteInUndoStep(*this, [&] { SetOrdValue(id); });
    }

private:
    std::vector<TSchemeListEntry> Schemes() {
        std::vector<TSchemeListEntry> schemes;
        if (ISchemeServerModule* const module = EditorServerModule(*this)) module->GetSchemeList(schemes);
        return schemes;
    }
};

constexpr std::int64_t kCurrentScheme = -2;

class TVelCloseSchemeIdProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelCloseSchemeIdProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrMultiSelect; }
    std::string GetValue() override {
        return GetOrdValue() == kCurrentScheme ? std::string{"(Текущая мнемосхема)"_cp} : std::to_string(GetOrdValue());
    }
    void GetValues(const TValuesProc& proc) override { proc("(Текущая мнемосхема)"_cp); }
    void SetValue(std::string_view text) override {
        const std::int64_t value = EqualsNoCase(Trim(text), "(Текущая мнемосхема)"_cp) ? kCurrentScheme : GetOrdValue();
        try {
            SetOrdValue(value);
        } catch (const std::exception& error) {
            RaisePropertyError(*this, error);
        }
    }
};

class TVelTemplateIdProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TVelTemplateIdProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrReadOnly; }
    std::string GetValue() override {
        const std::int64_t id = GetOrdValue();
        ISchemeServerModule* const module = EditorServerModule(*this);
        if (module == nullptr) return std::to_string(id);
        if (id == 0) return {};
        std::string name;
        return module->GetSchemeName(static_cast<std::int32_t>(id), name) ? name : std::to_string(id);
    }
};

// An archive of the project, written without an undo step. Its row has a dialog button, and Enter on it opens
// nothing: archives are chosen from the list.
class TArchiveIdProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TArchiveIdProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog | attrMultiSelect | attrSortList; }
    std::string GetValue() override { return IdText(*this, GetOrdValue(), kArchiveTexts); }
    void GetValues(const TValuesProc& proc) override {
        std::vector<TSchemeListEntry> archives;
        if (ISchemeServerModule* const module = EditorServerModule(*this)) module->GetArchiveList(archives);
        for (const TSchemeListEntry& archive : archives) proc(archive.name);
    }
    void Edit() override {}
    void SetValue(std::string_view text) override {
        ISchemeServerModule* const module = EditorServerModule(*this);
        std::int32_t id = 0;
        if (module == nullptr || !module->FindArchiveId(Trim(text), id)) return;
        try {
            SetOrdValue(id);
        } catch (const std::exception& error) {
            RaisePropertyError(*this, error);
        }
    }
};

// Media

// Kind 1 names the project's images, 2 its sounds.
template <int Kind>
class TVelMediaIdProperty : public TVelIntegerProperty {
public:
    static constexpr std::string_view kClassName = Kind == 1 ? "TVelImageIdProperty" : "TVelSoundIdProperty";
    using TVelIntegerProperty::TVelIntegerProperty;
    TPropertyAttributes GetAttributes() override { return attrValueList | attrDialog | attrMultiSelect | attrSortList; }
    std::string GetValue() override { return IdText(*this, GetOrdValue(), Kind == 1 ? kImageTexts : kSoundTexts); }
    void GetValues(const TValuesProc& proc) override {
        std::vector<TSchemeListEntry> media;
        if (ISchemeServerModule* const module = EditorServerModule(*this)) module->GetMediaList(Kind, media);
        for (const TSchemeListEntry& entry : media) proc(entry.name);
    }
    // By name, then by MEDIA_NO, among the media of the kind; a text that names none changes nothing.
    void SetValue(std::string_view text) override {
        ISchemeServerModule* const module = EditorServerModule(*this);
        std::int32_t id = 0;
        if (module == nullptr || !module->FindMediaId(Kind, Trim(text), id)) return;
        WriteInUndoStep(*this, [&] { SetOrdValue(id); });
    }
    void Edit() override {
        ISchemeTreeItem* const item = EditorTreeItem(*this);
        if (item == nullptr) return;
        std::int32_t id = static_cast<std::int32_t>(GetOrdValue());
        const bool chosen = Kind == 1 ? BrowseImage(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id)
                                      : BrowseSound(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id);
        if (chosen) WriteInUndoStep(*this, [&] { SetOrdValue(id); });
    }
};

// An element's image: its ID as a sub-object with angle and mirror rows.
class TVelImageParamProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TVelImageParamProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrDialog | attrMultiSelect | attrReadOnly;
    }
    std::string GetValue() override {
        const auto* const image = dynamic_cast<const TImageParam*>(GetObjectValueAt(0));
        if (image == nullptr || EditorServerModule(*this) == nullptr) return {};
        if (image->ImageId() == 0) return "(Нет)"_cp;
        return IdText(*this, image->ImageId(), kImageTexts);
    }
    void Edit() override {
        ISchemeTreeItem* const item = EditorTreeItem(*this);
        const auto* const first = dynamic_cast<const TImageParam*>(GetObjectValueAt(0));
        if (item == nullptr || first == nullptr) return;
        std::int32_t id = first->ImageId();
        if (!BrowseImage(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id)) return;
        WriteInUndoStep(*this, [&] {
            for (int i = 0; i < Count(); ++i) {
                if (auto* const image = dynamic_cast<TImageParam*>(GetObjectValueAt(i))) image->SetImageId(id);
            }
        });
        Modified();
    }
};

// The sound of a sound element: a file, or a sound of the project's media.
class TMsSoundParamsProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TMsSoundParamsProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override {
        return attrSubProperties | attrDialog | attrMultiSelect | attrReadOnly;
    }
    std::string GetValue() override {
        const auto* const sound = dynamic_cast<const TMsSoundParams*>(GetObjectValueAt(0));
        if (sound == nullptr) return {};
        if (sound->Source() == TMsSoundSource::ssFile) return sound->FileName();
        if (EditorServerModule(*this) == nullptr) return {};
        if (sound->SoundId() == 0) return "(Нет)"_cp;
        return IdText(*this, sound->SoundId(), kSoundTexts);
    }
    void Edit() override {
        ISchemeTreeItem* const item = EditorTreeItem(*this);
        const auto* const first = dynamic_cast<const TMsSoundParams*>(GetObjectValueAt(0));
        if (item == nullptr || first == nullptr) return;
        std::int32_t id = first->SoundId();
        if (!BrowseSound(item->ServerName(), item->ProjectGuid(), item->ProjectName(), id)) return;
        WriteInUndoStep(*this, [&] {
            for (int i = 0; i < Count(); ++i) {
                if (auto* const sound = dynamic_cast<TMsSoundParams*>(GetObjectValueAt(i))) sound->SetSoundId(id);
            }
        });
        Modified();
    }
};

// Files and folders

// The filter of a file dialog, and the row it opens on (from 1; 0 for the last).
struct TFileFilter {
    std::string (*filter)();
    int index = 1;
};
std::string AllFilesFilter() {
    return "Все файлы (*.*)|*.*"_cp;
}
std::string ProgramFilesFilter() {
    return "Программы (*.exe;*.pif;*.com;*.bat;*.cmd)|*.exe;*.pif;*.com;*.bat;*.cmd|Все файлы (*.*)|*.*"_cp;
}
std::string SoundFilesFilter() {
    return GetSoundFileFilter().text;
}
constexpr TFileFilter kAllFiles{&AllFilesFilter};
// Programs here have no extension of their own, so the dialog opens on all files, as the action's own dialog does.
constexpr TFileFilter kProgramFiles{&ProgramFilesFilter, 2};
// The row of all audio files, next to last.
constexpr TFileFilter kSoundFiles{&SoundFilesFilter, -1};

class TVelFileNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelFileNameProperty, TVelStringProperty)
    void Configure(const TFileFilter& filter) { filter_ = &filter; }
    TPropertyAttributes GetAttributes() override { return attrDialog | attrMultiSelect; }
    void Edit() override {
        TFileDialog dialog;
        dialog.filter = filter_->filter();
        dialog.filterIndex = filter_->index;
        if (filter_->index < 0) dialog.filterIndex = GetSoundFileFilter().rows - 1;
        dialog.fileName = ToUtf8(GetStrValue());
        if (!Dialogs().ChooseFile(dialog)) return;
        const std::string text = FromUtf8(dialog.fileName.string());
        WriteInUndoStep(*this, [&] { SetStrValue(text); });
    }

private:
    const TFileFilter* filter_ = &kAllFiles;
};

class TVelCurrentdirProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelCurrentdirProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return attrDialog | attrMultiSelect; }
    void Edit() override {
        const QString folder =
            QFileDialog::getExistingDirectory(nullptr, ToQt("Выберите рабочую папку."_cp), ToQt(GetStrValue()));
        if (folder.isEmpty()) return;
        const std::string text = FromQt(folder);
        WriteInUndoStep(*this, [&] { SetStrValue(text); });
    }
};

// An element font: "name; size", and the font dialog of the element's original font.
class TVelFontParamsProperty : public TVelOrigFontProperty {
    VELMORA_PROPERTY_EDITOR(TVelFontParamsProperty, TVelOrigFontProperty)
    std::string GetValue() override {
        const auto* const font = dynamic_cast<const TElementFontParams*>(GetObjectValueAt(0));
        return font != nullptr ? font->Name() + "; " + std::to_string(font->Size()) : std::string{};
    }
};

// Indicator styles

struct TStyleConfig {
    int listId;
};

class TIndicatorStylesProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TIndicatorStylesProperty, TVelIntegerProperty)
    void Configure(const TStyleConfig& config) { listId_ = config.listId; }
    TPropertyAttributes GetAttributes() override { return attrValueList | attrSortList; }
    std::string GetValue() override { return IndicatorStyleName(listId_, static_cast<int>(GetOrdValue())); }
    void GetValues(const TValuesProc& proc) override {
        if (const TIndicatorStyleList* const list = IndicatorStyleList(listId_)) {
            for (int i = 0; i < list->Count(); ++i) proc(list->GetItem(i).name);
        }
    }
    void SetValue(std::string_view text) override {
        const std::string_view name = Trim(text);
        const int id = name.empty() ? 0 : IndicatorStyleIdByName(listId_, name);
        if (!name.empty() && id == 0) return;
        WriteInUndoStep(*this, [&] { SetOrdValue(id); });
    }

private:
    int listId_ = 0;
};

// Scheme variables

bool IsIdentifier(std::string_view name) {
    const auto latin = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (name.empty() || !(latin(name.front()) || name.front() == '_')) return false;
    return std::ranges::all_of(name, [&](char c) { return latin(c) || (c >= '0' && c <= '9') || c == '_'; });
}

// A variable's name. A rename is told to the scheme's actions and conditions, which then use the new name.
class TVelVarNameProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TVelVarNameProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return 0; }
    void SetValue(std::string_view text) override {
        auto* const var = dynamic_cast<TSchemeVar*>(GetComponent(0));
        const std::string name{Trim(text)};
        try {
            if (!IsIdentifier(name)) {
                throw Exception{
                    "Имя переменной не может быть пустым или состоять из одних пробелов, имя может содержать буквы "
                    "латинского алфавита, цифры, символ подчеркивания и не должно начинаться с цифры"_cp};
            }
            TDesignScheme* const scheme = EditorDesignScheme(*this);
            const std::string oldName = var != nullptr ? var->VarName() : GetStrValue();
            if (scheme != nullptr && !EqualsNoCase(name, oldName)) {
                if (scheme->GetInVars().IndexOfName(name) >= 0) {
                    throw Exception{Format("Имя \"%s\" уже используется для входной переменной"_cp, std::string{text})};
                }
                if (scheme->GetLocalVars().IndexOfName(name) >= 0) {
                    throw Exception{
                        Format("Имя \"%s\" уже используется для локальной переменной"_cp, std::string{text})};
                }
            }
            if (var == nullptr || scheme == nullptr || name == oldName) return SetStrValue(name);
            // The actions and conditions take the new name before the change is reported, so that the inspectors,
            // which reload on it, show them renamed.
            var->SetVarName(name);
            NotifyDesignEvent(kEveryChannel, DesignEvent::VariableRenamed, scheme, Designer(), var, Variant{oldName});
            Modified();
        } catch (const std::exception& error) {
            RaisePropertyError(*this, error);
        }
    }
};

class TSchemeVarValueProperty : public TVelStringProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeVarValueProperty, TVelStringProperty)
    TPropertyAttributes GetAttributes() override { return 0; }
    void SetValue(std::string_view text) override {
        auto* const var = dynamic_cast<TSchemeVar*>(GetComponent(0));
        if (var == nullptr) return;
        try {
            const std::string_view value = Trim(text);
            if (value.empty()) {
                var->SetValue(GetBasicTypeDefault(var->ValueType()));
            } else {
                var->SetValueStr(value);
            }
        } catch (const std::exception& error) {
            RaisePropertyError(*this, error);
        }
        Modified();
    }
};

class TSchemeVarValueTypeNoProperty : public TVelIntegerProperty {
    VELMORA_PROPERTY_EDITOR(TSchemeVarValueTypeNoProperty, TVelIntegerProperty)
    TPropertyAttributes GetAttributes() override {
        const auto* const var = dynamic_cast<const TSchemeVar*>(GetComponent(0));
        const bool bound = var != nullptr && var->PointId() >= 1;
        return static_cast<TPropertyAttributes>((bound ? 0 : attrValueList) | attrSortList | attrReadOnly);
    }
    std::string GetValue() override { return TypeName(static_cast<int>(GetOrdValue())); }
    void GetValues(const TValuesProc& proc) override {
        for (int code = 1; code <= 7; ++code) proc(TypeName(code));
    }
    void SetValue(std::string_view text) override {
        auto* const var = dynamic_cast<TSchemeVar*>(GetComponent(0));
        try {
            const std::optional<TBasicType> type = IdentToBasicType(Trim(text));
            if (!type) throw Exception{Format("Неизвестный базовый тип данных (%s)"_cp, std::string{text})};
            if (var == nullptr || *type == var->ValueType()) return;
            if (var->PointId() != 0) {
                ShowWarningMsg("Нельзя менять тип переменной, связанной с точкой"_cp, false);
                return;
            }
            WriteInUndoStep(*this, [&] { SetOrdValue(static_cast<int>(*type)); });
        } catch (const Exception& error) {
            if (std::string_view{error.what()}.starts_with("Не удается установить значение свойства"_cp)) throw;
            RaisePropertyError(*this, error);
        }
    }

private:
    static std::string TypeName(int code) {
        TStringList names;
        GetBasicTypeNames(names);
        return code >= 1 && code <= names.Count() ? names[code - 1] : names[0];
    }
};

// A link to an input line of the scheme.
class TVelEditNameProperty : public TVelComponentLinkProperty {
    VELMORA_PROPERTY_EDITOR(TVelEditNameProperty, TVelComponentLinkProperty)
    void GetValues(const TValuesProc& proc) override {
        TVelComponentLinkProperty::GetValues([&](const std::string& name) {
            IVelDesigner* const designer = Designer();
            TComponent* const root = designer != nullptr ? designer->GetRoot() : nullptr;
            TComponent* const found = root != nullptr ? root->FindComponent(name) : nullptr;
            if (dynamic_cast<TMsEdit*>(found) != nullptr) proc(name);
        });
    }
};

// The call parameters of a show-scheme action.
class TVelCallParamListProperty : public TVelClassProperty {
    VELMORA_PROPERTY_EDITOR(TVelCallParamListProperty, TVelClassProperty)
    TPropertyAttributes GetAttributes() override { return attrSubProperties | attrDialog | attrReadOnly; }
    std::string GetValue() override {
        auto* const item = dynamic_cast<TVelShowSchemeExecItem*>(GetComponent(0));
        return Format("Параметров: %d"_cp, item != nullptr ? item->ShowParams().Count() : 0);
    }
    void GetProperties(const TPropertyEditorProc& /*proc*/) override {}
    void Edit() override {
        auto* const item = dynamic_cast<TVelShowSchemeExecItem*>(GetComponent(0));
        if (item == nullptr) return;
        IVelDesigner* const designer = Designer();
        const std::unique_ptr<TVelDesignerUndoData> undo =
            designer != nullptr ? designer->MakeSelectionUndoData() : nullptr;
        if (Inspector() != nullptr) Inspector()->SetRebuildLock(true);
        bool done = false;
        try {
            done = EditExecItems({item}, dynamic_cast<TComponent*>(item->GetOwner()));
        } catch (...) {
            if (Inspector() != nullptr) Inspector()->SetRebuildLock(false);
            throw;
        }
        if (Inspector() != nullptr) Inspector()->SetRebuildLock(false);
        if (!done) return;
        if (undo) designer->StoreUndoData(*undo);
        Modified();
    }
};

template <class Family, auto& Config>
std::unique_ptr<TVelPropertyEditor> MakeConfigured(IVelDesigner* designer, int count) {
    auto editor = std::make_unique<Family>(designer, count);
    editor->Configure(Config);
    return editor;
}

const TPropertyEditorClass kFileNameClass{"TVelFileNameProperty", &MakeConfigured<TVelFileNameProperty, kAllFiles>};
const TPropertyEditorClass kCommandLineClass{"TVelCommandLineProperty",
                                             &MakeConfigured<TVelFileNameProperty, kProgramFiles>};
const TPropertyEditorClass kSoundFileClass{"TMsSoundFileName", &MakeConfigured<TVelFileNameProperty, kSoundFiles>};

#define STYLES(Name, List)                        \
    constexpr TStyleConfig k##Name##Config{List}; \
    const TPropertyEditorClass k##Name##Class{#Name, &MakeConfigured<TIndicatorStylesProperty, k##Name##Config>};
STYLES(TLDeviceStylesProperty, style_list::kLineDevice)
STYLES(TARectDeviceStylesProperty, style_list::kRectDevice)
STYLES(TACornerDeviceStylesProperty, style_list::kCornerDevice)
STYLES(TACircleDeviceStylesProperty, style_list::kRoundDevice)
STYLES(TLColorStylesProperty, style_list::kLineColor)
STYLES(TAColorStylesProperty, style_list::kArrowColor)
#undef STYLES

}  // namespace

void AddObjectPropertyEditors(const std::function<void(const TPropertyEditorClass&, TTypeKindMask)>& add) {
    constexpr TTypeKindMask integer = KindBit(TypeKind::Integer);
    constexpr TTypeKindMask string = KindBit(TypeKind::String);
    constexpr TTypeKindMask object = KindBit(TypeKind::Object);
    for (const TPropertyEditorClass* cls :
         {&EditorClassOf<TVelPointIdProperty>(), &EditorClassOf<TVelPointIdPropertyNoUndo>(),
          &EditorClassOf<TTrendChannelSrcIdProperty>(), &EditorClassOf<TSchemeVarPointIdProperty>(),
          &EditorClassOf<TVelSchemeIdProperty>(), &EditorClassOf<TVelCloseSchemeIdProperty>(),
          &EditorClassOf<TVelTemplateIdProperty>(), &EditorClassOf<TArchiveIdProperty>(),
          &EditorClassOf<TVelMediaIdProperty<1>>(), &EditorClassOf<TVelMediaIdProperty<2>>(),
          &kTLDeviceStylesPropertyClass, &kTARectDeviceStylesPropertyClass, &kTACornerDeviceStylesPropertyClass,
          &kTACircleDeviceStylesPropertyClass, &kTLColorStylesPropertyClass, &kTAColorStylesPropertyClass}) {
        add(*cls, integer);
    }
    add(EditorClassOf<TSchemeVarValueTypeNoProperty>(), integer | KindBit(TypeKind::Enumeration));
    for (const TPropertyEditorClass* cls :
         {&kFileNameClass, &kCommandLineClass, &kSoundFileClass, &EditorClassOf<TVelCurrentdirProperty>(),
          &EditorClassOf<TVelVarNameProperty>(), &EditorClassOf<TSchemeVarValueProperty>()}) {
        add(*cls, string);
    }
    add(EditorClassOf<TVelImageParamProperty>(), object);
    add(EditorClassOf<TMsSoundParamsProperty>(), object);
    add(EditorClassOf<TVelFontParamsProperty>(), object);
    add(EditorClassOf<TVelCallParamListProperty>(), object | KindBit(TypeKind::Collection));
    add(EditorClassOf<TVelEditNameProperty>(), KindBit(TypeKind::Reference));
}

}  // namespace velmora
