#include "desktop/common/dialogs/standard_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <array>
#include <optional>

#include "platform/controls/services/desktop_services.h"
#include "platform/controls/stock/edit.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

using enum TCommonActionType;

constexpr TCommonActionLook kLooks[] = {
    {Undo, "&Отменить"_cp, "Отменить|Отмена последнего действия"_cp, "Ctrl+Z"},
    {Cut, "&Вырезать"_cp, "Вырезать|Удаление выделенного элемента в буфер обмена"_cp, "Ctrl+X"},
    {Copy, "&Копировать"_cp, "Копировать|Копирование выделенного элемента в буфер обмена"_cp, "Ctrl+C"},
    {Paste, "Вст&авить"_cp, "Вставить|Вставка содержимого буфера обмена"_cp, "Ctrl+V"},
    {Delete, "&Удалить"_cp, "Удалить|Удаление выделенного элемента"_cp, "Del"},
    {SelectAll, "Выделить вс&е"_cp, "Выделить все|Выделение всех элементов"_cp, "Ctrl+A"},
    {Rename, "Пере&именовать"_cp, "Переименовать|Переименование выделенного элемента"_cp, ""},
    {Duplicate, "&Дублировать"_cp, "Дублировать|Создание копии выделенного элемента"_cp, "Ctrl+D"},
    {Save, "&Сохранить"_cp, "Сохранить|Сохранение изменений выделенного элемента"_cp, "Ctrl+S"},
    {Import, "&Импорт..."_cp, "Импорт|Импорт элементов из файла"_cp, ""},
    {Export, "&Экспорт..."_cp, "Экспорт|Экспорт выделенного элемента в файл"_cp, ""},
    {Print, "&Печать..."_cp, "Печать|Печать выделенного элемента"_cp, "Ctrl+P"},
    {PropsDlg, "Сво&йства"_cp, "Свойства|Открытие диалогового окна свойств выделенного элемента"_cp, ""},
    {Help, "&Справка"_cp, "Вызов справки для выделенного элемента"_cp, ""},
    {GotoLink, "Пе&рейти к привязке в ресурсах"_cp,
     "Переход к привязанному элементу в папке ресурсов основной панели Проекты"_cp, ""},
    {ShowLink, "Показать привязку в &ресурсах"_cp,
     "Отображение привязанного элемента в папке ресурсов дополнительной панели Проекты"_cp, ""},
    {Find, "&Найти..."_cp, "Найти|Поиск по указанному образцу текста"_cp, "Ctrl+F"},
    {FindNo, "Найти по но&меру..."_cp, "Найти|Поиск по указанному номеру"_cp, ""},
    {FindNext, "Найти &далее"_cp, "Повторение поиска"_cp, "F3"},
    {FindPrev, "Найти &ранее"_cp, "Повторение поиска"_cp, "Shift+F3"},
    {Replace, "&Заменить..."_cp, "Заменить|Замена одного текста другим"_cp, "Ctrl+H"},
    {DeleteAll, "Удалить вс&е"_cp, "Удалить все|Удаление всех элементов"_cp, ""},
};

bool IsEditingCommand(TCommonActionType code) {
    return code == Undo || (code >= Cut && code <= SelectAll);
}

// One face over the edits of Qt and of the controls.
struct EditState {
    bool readOnly = false;
    bool canUndo = false;
    bool keepsHistory = true;  // false: the edit has no undo of its own, and Escape is its way back
    bool typed = false;        // holds typing not stored yet
    bool hasSelection = false;
    bool allSelected = false;
    bool hasText = false;
};

struct EditTarget {
    std::function<EditState()> state;
    std::function<void(TCommonActionType)> run;
};

template <class QtEdit>
EditTarget TextEditTarget(QtEdit& edit) {
    return {.state =
                [&edit] {
                    const QTextCursor cursor = edit.textCursor();
                    const int length = edit.document()->characterCount() - 1;
                    return EditState{.readOnly = edit.isReadOnly(),
                                     .canUndo = edit.document()->isUndoAvailable(),
                                     .hasSelection = cursor.hasSelection(),
                                     .allSelected = cursor.selectionEnd() - cursor.selectionStart() >= length,
                                     .hasText = length > 0};
                },
            .run =
                [&edit](TCommonActionType code) {
                    switch (code) {
                        case Undo: return edit.undo();
                        case Cut: return edit.cut();
                        case Copy: return edit.copy();
                        case Paste: return edit.paste();
                        case Delete: return edit.textCursor().removeSelectedText();
                        case SelectAll: return edit.selectAll();
                        default: return;
                    }
                }};
}

// An edit that leaves its undo key to the window, such as a cell of an inspector, keeps no history of its own.
bool ClaimsUndoKey(QWidget& edit) {
    const QKeyCombination undo = QKeySequence{QKeySequence::Undo}[0];
    QKeyEvent question{QEvent::ShortcutOverride, undo.key(), undo.keyboardModifiers()};
    question.ignore();
    QCoreApplication::sendEvent(&edit, &question);
    return question.isAccepted();
}

std::optional<EditTarget> FindEdit(const ActionTarget& target) {
    if (target.widget != nullptr && target.widget->hasFocus()) {
        if (auto* const line = qobject_cast<QLineEdit*>(target.widget)) {
            return EditTarget{.state =
                                  [line] {
                                      const bool keepsHistory = ClaimsUndoKey(*line);
                                      return EditState{.readOnly = line->isReadOnly(),
                                                       .canUndo = keepsHistory && line->isUndoAvailable(),
                                                       .keepsHistory = keepsHistory,
                                                       .typed = line->isModified(),
                                                       .hasSelection = line->hasSelectedText(),
                                                       .allSelected = line->selectedText() == line->text(),
                                                       .hasText = !line->text().isEmpty()};
                                  },
                              .run =
                                  [line](TCommonActionType code) {
                                      switch (code) {
                                          case Undo: return line->undo();
                                          case Cut: return line->cut();
                                          case Copy: return line->copy();
                                          case Paste: return line->paste();
                                          case Delete: return line->del();
                                          case SelectAll: return line->selectAll();
                                          default: return;
                                      }
                                  }};
        }
        if (auto* const plain = qobject_cast<QPlainTextEdit*>(target.widget)) return TextEditTarget(*plain);
        if (auto* const rich = qobject_cast<QTextEdit*>(target.widget)) return TextEditTarget(*rich);
    }
    auto* const edit = dynamic_cast<TCustomEdit*>(target.control);
    if (edit == nullptr || !edit->Focused()) return std::nullopt;
    return EditTarget{.state =
                          [edit] {
                              const TTextSelection selection = edit->Selection();
                              const int length = static_cast<int>(edit->Text().size());
                              return EditState{.readOnly = edit->ReadOnly(),
                                               .canUndo = edit->CanUndo(),
                                               .hasSelection = !edit->SelText().empty(),
                                               .allSelected = selection.start == 0 && selection.length >= length,
                                               .hasText = length > 0};
                          },
                      .run =
                          [edit](TCommonActionType code) {
                              switch (code) {
                                  case Undo: return edit->Undo();
                                  case Cut: return edit->CutToClipboard();
                                  case Copy: return edit->CopyToClipboard();
                                  case Paste: return edit->PasteFromClipboard();
                                  case Delete: return edit->SetSelText({});
                                  case SelectAll: return edit->SelectAll();
                                  default: return;
                              }
                          }};
}

bool EditCanRun(const EditState& edit, TCommonActionType code) {
    switch (code) {
        case Undo: return !edit.readOnly && edit.canUndo;
        case Cut:
        case Delete: return !edit.readOnly && edit.hasSelection;
        case Copy: return edit.hasSelection;
        case Paste: return !edit.readOnly && Clipboard().HasText();
        case SelectAll: return edit.hasText && !edit.allSelected;
        default: return false;
    }
}

// A view around the focused edit comes first, when it wants the commands.
bool ActiveViewAround(const ActionTarget& target) {
    if (target.control != nullptr) {
        for (TControl* control = target.control->Parent(); control != nullptr; control = control->Parent()) {
            if (auto* const view = dynamic_cast<ICommonActionTarget*>(control)) return view->IsActive();
        }
        return false;
    }
    for (QWidget* widget = target.widget->parentWidget(); widget != nullptr; widget = widget->parentWidget()) {
        if (auto* const view = dynamic_cast<ICommonActionTarget*>(widget)) return view->IsActive();
        if (widget->isWindow()) break;
    }
    return false;
}

}  // namespace

TCustomCommonAction::TCustomCommonAction(QObject* parent, TCommonActionType code) : Action{parent, {}}, code_{code} {}

// An active view decides alone whether it handles the command; the edit inside it never takes one it leaves.
bool TCustomCommonAction::HandlesTarget(const ActionTarget& target) {
    if (auto* const view = target.As<ICommonActionTarget>()) return view->IsActive() && view->HandlesCommand(code_);
    if (auto* const relay = target.As<ICommonCommandRelay>()) {
        ICommonActionTarget* const view = relay->CommandView(code_);
        return view != nullptr && view->HandlesCommand(code_);
    }
    if (!IsEditingCommand(code_)) return false;
    const std::optional<EditTarget> edit = FindEdit(target);
    if (!edit || ActiveViewAround(target)) return false;
    if (code_ != TCommonActionType::Undo) return true;
    // An edit with no typing of its own to take back, such as an inspector's cell left open by a dialog, leaves Undo to
    // the view it works for. One without a history of its own keeps Undo, disabled, while it holds typing, so that the
    // view's undo never runs under text that is not stored yet.
    const EditState state = edit->state();
    return state.keepsHistory ? state.canUndo : state.typed;
}

void TCustomCommonAction::UpdateTarget(const ActionTarget& target) {
    if (auto* const view = target.As<ICommonActionTarget>()) {
        return setEnabled(view->HandlesCommand(code_) && view->CanExecuteCommand(code_));
    }
    if (auto* const relay = target.As<ICommonCommandRelay>()) {
        ICommonActionTarget* const view = relay->CommandView(code_);
        return setEnabled(view != nullptr && view->HandlesCommand(code_) && view->CanExecuteCommand(code_));
    }
    const std::optional<EditTarget> edit = FindEdit(target);
    setEnabled(edit && EditCanRun(edit->state(), code_));
}

void TCustomCommonAction::ExecuteTarget(const ActionTarget& target) {
    if (auto* const view = target.As<ICommonActionTarget>()) {
        if (view->HandlesCommand(code_)) view->ExecuteCommand(code_);
        return;
    }
    if (auto* const relay = target.As<ICommonCommandRelay>()) {
        ICommonActionTarget* const view = relay->CommandView(code_);
        if (view != nullptr && view->HandlesCommand(code_)) view->ExecuteCommand(code_);
        return;
    }
    if (const std::optional<EditTarget> edit = FindEdit(target)) edit->run(code_);
}

const TCommonActionLook* FindCommonActionLook(TCommonActionType code) {
    for (const TCommonActionLook& look : kLooks) {
        if (look.code == code) return &look;
    }
    return nullptr;
}

void SetStandardLook(TCustomCommonAction& action) {
    const TCommonActionLook* const look = FindCommonActionLook(action.Code());
    if (look == nullptr) return;
    action.SetHint(look->hint);
    if (!look->shortCut.empty()) action.SetShortCuts({TextToShortCut(look->shortCut)});
    action.SetCaption(look->caption);
}

}  // namespace velmora
