#include "desktop/workbench/iec_editor/debug/frames/debug_service_frame.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

#include "desktop/common/messages/message_boxes.h"
#include "desktop/iec/compiler/commands/listing.h"
#include "desktop/iec/model/editing/editor_defaults.h"
#include "desktop/workbench/iec_editor/debug/frames/debug_images.h"
#include "desktop/workbench/iec_editor/debug/machine_report.h"
#include "desktop/workbench/iec_editor/declarations/unit_list_actions.h"
#include "desktop/workbench/iec_editor/find/find_replace.h"
#include "desktop/workbench/iec_editor/window/editor_window.h"
#include "desktop/workbench/iec_editor/window/notify_codes.h"
#include "platform/base/date_time.h"
#include "platform/base/format.h"
#include "platform/os/cp1251.h"
#include "platform/os/files.h"
#include "platform/ui/actions.h"
#include "platform/ui/control_host.h"
#include "platform/ui/qt_services.h"
#include "platform/ui/qt_values.h"

namespace velmora {

namespace {

const std::string kNoProgram = "Нет активной программы или программа не в режиме отладки"_cp;
const std::string kShowSourceButtonTip = "Переход к исходному тексту выбранной команды"_cp;
constexpr int kUnitColumnWidth = 200;
constexpr int kNumberColumnWidth = 60;
constexpr int kValueColumnWidth = 260;

void AddColumn(TGridView& grid, std::string_view caption, int width) {
    TCustomGridColumn& column = grid.Columns().Add();
    column.SetCaption(std::string{caption});
    column.SetWidth(width);
}

Owned<TGridView> NewGrid(std::string_view name, std::initializer_list<std::pair<std::string_view, int>> columns) {
    Owned<TGridView> grid = NewOwned<TGridView>();
    grid->SetName(std::string{name});
    grid->Header().SetFullSynchronizing(true);
    grid->SetReadOnly(true);
    grid->SetShowCellTips(true);
    grid->SetShowGridHint(true);
    grid->Columns().BeginUpdate();
    for (const auto& [caption, width] : columns) AddColumn(*grid, caption, width);
    grid->Columns().EndUpdate();
    return grid;
}

// Days since 1899-12-30 in the computer's zone, as the report's time.
double LocalNow() {
    const QDateTime now = QDateTime::currentDateTime();
    return static_cast<double>(QDate{1899, 12, 30}.daysTo(now.date())) +
           now.time().msecsSinceStartOfDay() / (24.0 * 60 * 60 * 1000);
}

bool Paused(TDebuggerState state) {
    return state == TDebuggerState::Paused || state == TDebuggerState::SteppedIn ||
           state == TDebuggerState::SteppedOver || state == TDebuggerState::AtBreakpoint;
}

// An entry of a popup: an action, or a separator. A shared action that is missing is left out.
struct TMenuEntry {
    TMenuEntry(QAction* action) : action{action} {}
    static TMenuEntry Separator() {
        TMenuEntry entry{nullptr};
        entry.separator = true;
        return entry;
    }

    QAction* action;
    bool separator = false;
};

const TMenuEntry kSeparator = TMenuEntry::Separator();

QMenu* NewMenu(QWidget& owner, std::string_view name, std::initializer_list<TMenuEntry> entries) {
    auto* const menu = new QMenu{&owner};
    menu->setObjectName(ToQt(name));
    for (const TMenuEntry& entry : entries) {
        if (entry.separator) {
            menu->addSeparator();
        } else if (entry.action != nullptr) {
            menu->addAction(entry.action);
        }
    }
    QObject::connect(menu, &QMenu::aboutToShow, &owner, [menu] {
        for (QAction* const item : menu->actions()) {
            if (auto* const action = dynamic_cast<Action*>(item)) action->Update();
        }
    });
    return menu;
}

}  // namespace

// The listing: one line a command, computed when the frame attaches; marks beside them.
class TCodeListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount()) return {};
        return ToQt(lines[static_cast<std::size_t>(index.row())]);
    }
    void Reset(std::vector<std::string> newLines) {
        beginResetModel();
        lines = std::move(newLines);
        marks.assign(lines.size(), TfrDebugService::LineMark::None);
        endResetModel();
    }

    std::vector<std::string> lines;
    std::vector<TfrDebugService::LineMark> marks;
};

// Draws a line of the listing: its mark as the colours, the current command and breakpoints in the gutter.
class TCodeListDelegate : public QStyledItemDelegate {
public:
    explicit TCodeListDelegate(TfrDebugService& frame) : QStyledItemDelegate{&frame}, frame_{frame} {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int line = index.row();
        const TfrDebugService::LineMark mark = frame_.Mark(line);
        const QPalette& palette = option.palette;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const bool focused = frame_.CodeList().hasFocus();
        QColor background = palette.color(QPalette::Base);
        QColor text = palette.color(QPalette::Text);
        if (mark == TfrDebugService::LineMark::Breakpoint) {
            background = Qt::red;
            text = Qt::white;
        } else if (mark == TfrDebugService::LineMark::Disabled) {
            background = QColor{0x80, 0x80, 0x00};
        } else if (selected && focused) {
            background = palette.color(QPalette::Highlight);
            text = palette.color(QPalette::HighlightedText);
        } else if (selected) {
            background = palette.color(QPalette::Midlight);
        }
        TDebugger* const debugger = frame_.Debugger();
        if (debugger == nullptr) text = palette.color(QPalette::Disabled, QPalette::Text);
        const int gutter = option.rect.height() + 4;
        QRect area = option.rect;
        area.setLeft(area.left() + gutter);
        painter->fillRect(area, background);
        painter->fillRect(QRect{option.rect.left(), option.rect.top(), option.rect.height() + 2, option.rect.height()},
                          palette.color(QPalette::Base));
        painter->setPen(text);
        painter->drawText(area.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        if (selected && focused) {
            QStyleOptionFocusRect focus;
            focus.rect = area;
            focus.palette = palette;
            frame_.CodeList().style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &frame_.CodeList());
        }
        if (focused && (option.state & QStyle::State_HasFocus) != 0) {
            QStyleOptionFocusRect focus;
            focus.rect = option.rect;
            focus.palette = palette;
            frame_.CodeList().style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &frame_.CodeList());
        }
        if (debugger != nullptr) DrawGutter(*painter, *debugger, line, mark, option.rect);
    }

    // Every line is as wide as the longest one and its gutter, so the list scrolls to the end of any line; with
    // uniform sizes the list asks the first line only.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        const int width = option.fontMetrics.horizontalAdvance(QLatin1Char{'W'}) * frame_.longestLine_;
        return {std::max(base.width(), width + base.height() + 4), base.height()};
    }

private:
    static void DrawGutter(QPainter& painter, TDebugger& debugger, int line, TfrDebugService::LineMark mark,
                           const QRect& row) {
        const int size = row.height() - 4;
        const QRect box{row.left() + 3, row.top() + 2, size, size};
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (mark != TfrDebugService::LineMark::None) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark == TfrDebugService::LineMark::Breakpoint ? QColor{Qt::red} : QColor{0x80, 0x80, 0});
            painter.drawEllipse(box);
        }
        const bool current = debugger.Positioned() && debugger.Host() != nullptr && debugger.Host()->GetCP() == line;
        if (current) {
            painter.setPen(Qt::black);
            painter.setBrush(QColor{0xFF, 0xE0, 0x00});
            const QPoint arrow[] = {
                {box.left() + 1, box.top() + 1}, {box.right(), box.center().y()}, {box.left() + 1, box.bottom()}};
            painter.drawPolygon(arrow, 3);
        }
        painter.restore();
    }

    TfrDebugService& frame_;
};

TfrDebugService::TfrDebugService(QWidget* parent)
    : QWidget{parent},
      pages_{new QTabWidget{this}},
      breakPoints_{NewGrid("gvBreakPoints", {{"Единица исполнения"_cp, kUnitColumnWidth}, {"Адрес"_cp, 80}})},
      callStack_{
          NewGrid("gvCallStack", {{"Индекс"_cp, kNumberColumnWidth}, {"Единица исполнения"_cp, kUnitColumnWidth}})},
      paramStack_{NewGrid("gvParamStack",
                          {{"Индекс"_cp, kNumberColumnWidth}, {"Тип"_cp, 100}, {"Значение"_cp, kValueColumnWidth}})},
      machineState_{NewGrid("gvMachineState", {{"Параметр"_cp, kUnitColumnWidth}, {"Значение"_cp, kValueColumnWidth}})},
      codeList_{new QListView},
      codeModel_{new TCodeListModel{this}},
      addressLabel_{new QLabel},
      execCountLabel_{new QLabel},
      find_{NewOwned<TFindReplace>()},
      link_{[this](TDebugger* debugger) { Attached(debugger); },
            [this](int code, int argument) { Notified(code, argument); }} {
    setObjectName("frDebugService");
    pages_->setObjectName("PageControl");
    auto* const layout = new QVBoxLayout{this};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    SetUpActions();
    SetUpGrids();
    auto* const codePage = new QWidget;
    SetUpCodePage(*codePage);
    find_->OnFind = [this](const std::string& text, bool, TFindOptions options, int& found) {
        found = FindCommandLine(codeModel_->lines, text, options.Has(TFindOption::frMatchCase),
                                options.Has(TFindOption::frDown), SelectedLine());
        if (found >= 0) SelectLine(found);
    };
    Attached(nullptr);
}

TfrDebugService::~TfrDebugService() {
    for (ControlHost* const host : hosts_) host->SetControl(nullptr);
}

void TfrDebugService::SetUpActions() {
    const auto add = [this](std::string_view name, std::string_view caption, std::string_view hint) {
        auto* const action = new Action{this, caption, hint};
        action->setObjectName(ToQt(name));
        return action;
    };
    stepIn_ = add("aExe_StepIn", "Один шаг (с &заходом)"_cp,
                  "Один шаг (с заходом)|Выполнить одну команду программы с заходом внутрь функции или блока"_cp);
    stepOver_ = add("aExe_StepOver", "Один &шаг"_cp, "Один шаг|Выполнить одну команду программы"_cp);
    showSource_ = add("aExe_ShowSource", "&Перейти к исходному тексту"_cp,
                      "Перейти к исходному тексту|Переход к исходному тексту команды"_cp);
    showError_ = add("aExe_ShowError", "&Показать место последней ошибки"_cp,
                     "Показать место последней ошибки|Показать место последней ошибки интерпретатора"_cp);
    copyCode_ = add("aExe_CopyCode", "К&опировать байт-код"_cp, "Копирование байт-кода программы в буфер обмена"_cp);
    run_ = add("aExe_Run", "&Выполнить"_cp, {});
    stop_ = add("aExe_Stop", "&Остановить исполнение"_cp, {});

    const auto canStep = [this](Action& action) {
        TDebugger* const debugger = Debugger();
        action.setEnabled(debugger != nullptr && (Paused(debugger->State()) || debugger->IsAtBreakpoint()) &&
                          debugger->State() != TDebuggerState::Running);
    };
    stepIn_->OnUpdate = canStep;
    stepOver_->OnUpdate = canStep;
    stepIn_->OnExecute = [this] { StepCommand(false); };
    stepOver_->OnExecute = [this] { StepCommand(true); };
    showSource_->OnUpdate = [this](Action& action) { action.setEnabled(Debugger() != nullptr && SelectedLine() >= 0); };
    showSource_->OnExecute = [this] {
        TDebugger* const debugger = Debugger();
        if (debugger == nullptr || SelectedLine() < 0) return;
        GetDebugNotifyCenter().Notify(debugger->NotifyId(), static_cast<int>(DebugNotifyCode::ShowCommand),
                                      int{SelectedLine()});
    };
    showError_->OnUpdate = [this](Action& action) {
        action.setEnabled(Debugger() != nullptr && Debugger()->Host() != nullptr &&
                          Debugger()->Host()->GetLastError() != 0);
    };
    showError_->OnExecute = [this] {
        TDebugger* const debugger = Debugger();
        if (debugger == nullptr || debugger->Host() == nullptr || debugger->Host()->GetLastError() == 0) return;
        const int address = debugger->Host()->GetErrorAddr();
        SelectLine(address);
        GetDebugNotifyCenter().Notify(debugger->NotifyId(), static_cast<int>(DebugNotifyCode::ShowCommand),
                                      int{address});
    };
    copyCode_->OnExecute = [this] {
        std::string text;
        for (const std::string& line : codeModel_->lines) text += line + "\r\n";
        QApplication::clipboard()->setText(ToQt(text));
    };
    run_->OnUpdate = [this](Action& action) { action.setEnabled(Debugger() != nullptr); };
    run_->OnExecute = [this] {
        if (TDebugger* const debugger = Debugger()) debugger->Run();
    };
    stop_->OnUpdate = [this](Action& action) { action.setEnabled(Debugger() != nullptr && Debugger()->Positioned()); };
    stop_->OnExecute = [] {};
}

ControlHost* TfrDebugService::AddGridPage(std::string_view name, std::string_view caption, TGridView& grid,
                                          QWidget* toolbar) {
    auto* const page = new QWidget;
    page->setObjectName(ToQt(name));
    auto* const layout = new QVBoxLayout{page};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (toolbar != nullptr) layout->addWidget(toolbar);
    auto* const host = new ControlHost{grid};
    layout->addWidget(host, 1);
    hosts_.push_back(host);
    pages_->addTab(page, ToQt(caption));
    return host;
}

void TfrDebugService::SetUpGrids() {
    TdmUnitListActions* const actions = UnitListActions();
    const auto shared = [actions](std::string_view name) -> QAction* {
        return actions != nullptr ? actions->FindAction(name) : nullptr;
    };
    QAction* const deleteOne = shared("IecBreakPointDeleteAction1");
    QAction* const deleteAll = shared("IecBreakPointDeleteAllAction1");
    QAction* const source = shared("IecBreakPointSourceAction1");
    QAction* const copyState = shared("IecCopyMachineStateAction1");
    QAction* const callSource = shared("IecCallStackSourceAction1");

    auto* const toolbar = new QToolBar;
    for (QAction* const action : {deleteOne, deleteAll}) {
        if (action != nullptr) toolbar->addAction(action);
    }
    toolbar->addSeparator();
    if (source != nullptr) toolbar->addAction(source);

    const auto popup = [this](TGridView& grid, QMenu* menu) {
        grid.OnContextPopup = [menu](TObject&, std::optional<TPoint>) {
            menu->popup(QCursor::pos());
            return true;
        };
    };
    breakPoints_->SetRowSelect(true);
    AddGridPage("pgBreakPoints", "Точки останова"_cp, *breakPoints_, toolbar);
    popup(*breakPoints_,
          NewMenu(*this, "BreakPoints_Menu", {deleteOne, deleteAll, kSeparator, source, kSeparator, copyState}));
    AddGridPage("pgCallStack", "Стек вызовов"_cp, *callStack_, nullptr);
    popup(*callStack_, NewMenu(*this, "CallStack_Menu", {callSource, kSeparator, copyState}));
    AddGridPage("pgParamStack", "Стек параметров"_cp, *paramStack_, nullptr);
    popup(*paramStack_, NewMenu(*this, "ParamStack_Menu", {copyState}));
    AddGridPage("pgMachineState", "Состояние"_cp, *machineState_, nullptr);
    popup(*machineState_, NewMenu(*this, "MachineState_Menu", {showError_, kSeparator, copyState}));
    machineState_->Rows().SetCount(kMachineStateRows);

    LoadBreakpointImages(*breakpointImages_);
    breakPoints_->SetImages(breakpointImages_.Get());
    breakPoints_->OnGetCellImage = [this](TObject&, TGridCell cell, int& image) {
        TDebugger* const debugger = Debugger();
        if (image < 0 || debugger == nullptr || cell.Row >= static_cast<int>(debugger->Breakpoints().size())) return;
        image = debugger->Breakpoints()[static_cast<std::size_t>(cell.Row)].enabled ? 0 : 1;
    };
    breakPoints_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        TDebugger* const debugger = Debugger();
        if (debugger == nullptr || cell.Row >= static_cast<int>(debugger->Breakpoints().size())) return;
        const TDebugBreakpoint& point = debugger->Breakpoints()[static_cast<std::size_t>(cell.Row)];
        text = cell.Col == 0 ? point.unitName : Format("%.5d", point.address);
    };
    callStack_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        if (Debugger() == nullptr || cell.Row >= static_cast<int>(callLines_.size())) return;
        text = cell.Col == 0 ? std::to_string(cell.Row) : callLines_[static_cast<std::size_t>(cell.Row)].text;
    };
    paramStack_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        if (Debugger() == nullptr || cell.Row >= static_cast<int>(paramLines_.size())) return;
        const TDebugStackLine& line = paramLines_[static_cast<std::size_t>(cell.Row)];
        text = cell.Col == 0 ? std::to_string(cell.Row) : cell.Col == 1 ? ParamStackCellToStr(line.object) : line.text;
    };
    machineState_->OnGetCellText = [this](TObject&, TGridCell cell, std::string& text) {
        if (cell.Col == 0) {
            text = MachineStateName(cell.Row);
        } else if (TDebugger* const debugger = Debugger()) {
            text = MachineStateValue(*debugger, cell.Row);
        }
    };
    const auto hint = [this](std::string_view withDebugger) {
        return [this, text = std::string{withDebugger}](TObject&, std::string& value) {
            value = Debugger() != nullptr ? text : kNoProgram;
        };
    };
    breakPoints_->OnGetGridHint = hint("Нет точек останова в программе"_cp);
    callStack_->OnGetGridHint = hint("Стек вызовов пуст"_cp);
    paramStack_->OnGetGridHint = hint("Стек параметров пуст"_cp);
    machineState_->OnGetGridHint = hint({});
    breakPoints_->OnDblClick = [this](TObject&) { ShowBreakPointSource(); };
    callStack_->OnDblClick = [this](TObject&) { ShowCallStackSource(); };
}

void TfrDebugService::SetUpCodePage(QWidget& page) {
    page.setObjectName("pgCmdExec");
    auto* const layout = new QVBoxLayout{&page};
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* const toolbar = new QToolBar;
    toolbar->addAction(stepIn_);
    toolbar->addAction(stepOver_);
    toolbar->addSeparator();
    toolbar->addAction(showSource_);
    // The button speaks of the selected command, where the action in the menu says only "command".
    showSourceButton_ = toolbar->widgetForAction(showSource_);
    showSourceButton_->installEventFilter(this);
    addressLabel_->setObjectName("TBXLabel_Addr");
    execCountLabel_->setObjectName("TBXLabel_ExecCount");
    toolbar->addWidget(addressLabel_);
    toolbar->addWidget(execCountLabel_);
    layout->addWidget(toolbar);
    codeList_->setObjectName("CodeList");
    codeList_->setModel(codeModel_);
    codeList_->setUniformItemSizes(true);
    codeList_->setSelectionMode(QAbstractItemView::SingleSelection);
    codeList_->setItemDelegate(new TCodeListDelegate{*this});
    QFont font{"Courier New"};
    font.setStyleHint(QFont::Monospace);
    codeList_->setFont(font);
    codeList_->setContextMenuPolicy(Qt::CustomContextMenu);
    QAction* const copyState =
        UnitListActions() != nullptr ? UnitListActions()->FindAction("IecCopyMachineStateAction1") : nullptr;
    QMenu* const menu =
        NewMenu(*this, "Exec_Menu", {stepIn_, stepOver_, kSeparator, showSource_, kSeparator, copyState, copyCode_});
    connect(codeList_, &QWidget::customContextMenuRequested, this, [menu] { menu->popup(QCursor::pos()); });
    codeList_->installEventFilter(this);
    codeList_->viewport()->installEventFilter(this);
    layout->addWidget(codeList_, 1);
    pages_->addTab(&page, ToQt("Байт-код"_cp));
}

bool TfrDebugService::eventFilter(QObject* watched, QEvent* event) {
    if (watched == showSourceButton_ && event->type() == QEvent::StatusTip &&
        !static_cast<const QStatusTipEvent&>(*event).tip().isEmpty()) {
        QStatusTipEvent tip{ToQt(kShowSourceButtonTip)};
        QCoreApplication::sendEvent(showSourceButton_->parentWidget(), &tip);
        return true;
    }
    if (watched == codeList_ && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
        if (key.key() == Qt::Key_F8 && modifiers == Qt::ControlModifier) {
            ToggleBreakpoint(SelectedLine());
            return true;
        }
        if (key.key() == Qt::Key_F12 && modifiers == (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) {
            SaveListing();
            return true;
        }
    }
    if (watched == codeList_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto& mouse = static_cast<const QMouseEvent&>(*event);
        const QModelIndex index = codeList_->indexAt(mouse.position().toPoint());
        const int gutter = codeList_->visualRect(index).height() + 4;
        const int x = mouse.position().toPoint().x();
        if (mouse.button() == Qt::LeftButton && index.isValid() && x > 0 && x < gutter) {
            SelectLine(index.row());
            ToggleBreakpoint(index.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::string TfrDebugService::ProgramName() const {
    return Window() != nullptr && Window()->Unit() != nullptr ? Window()->Unit()->GetProgramName() : std::string{};
}

void TfrDebugService::Attached(TDebugger* debugger) {
    callLines_.clear();
    paramLines_.clear();
    if (debugger == nullptr) {
        ClearCodeList();
    } else {
        FillCodeList();
        if (debugger->State() != TDebuggerState::Running && debugger->Host() != nullptr)
            SelectLine(debugger->Host()->GetCP());
    }
    RefreshStacks();
    RefreshLabels();
}

void TfrDebugService::ClearCodeList() {
    codeModel_->Reset({kNoProgram});
    codeList_->setEnabled(false);
    longestLine_ = 0;
}

void TfrDebugService::FillCodeList() {
    TDebugger* const debugger = Debugger();
    codeModel_->Reset(CommandLines(*debugger));
    longestLine_ = 0;
    for (const std::string& line : codeModel_->lines)
        longestLine_ = std::max(longestLine_, static_cast<int>(line.size()));
    for (const TDebugBreakpoint& point : debugger->Breakpoints()) {
        SetMark(point.address, point.enabled ? LineMark::Breakpoint : LineMark::Disabled);
    }
    codeList_->setEnabled(true);
}

void TfrDebugService::RefreshStacks() {
    TDebugger* const debugger = Debugger();
    callLines_ = debugger != nullptr ? debugger->GetCallStack() : std::vector<TDebugStackLine>{};
    paramLines_ = debugger != nullptr ? debugger->GetParamStack() : std::vector<TDebugStackLine>{};
    breakPoints_->Rows().SetCount(debugger != nullptr ? static_cast<int>(debugger->Breakpoints().size()) : 0);
    callStack_->Rows().SetCount(static_cast<int>(callLines_.size()));
    paramStack_->Rows().SetCount(static_cast<int>(paramLines_.size()));
    for (TGridView* const grid : {breakPoints_.Get(), callStack_.Get(), paramStack_.Get(), machineState_.Get()})
        grid->Invalidate();
}

void TfrDebugService::RefreshLabels() {
    TDebugger* const debugger = Debugger();
    const bool on = debugger != nullptr && debugger->Host() != nullptr;
    addressLabel_->setText(ToQt(" Текущий адрес: "_cp + (on ? CodeAddrToStr(debugger->Host()->GetCP()) : "")));
    execCountLabel_->setText(
        ToQt(" Исполнено команд: "_cp + (on ? std::to_string(debugger->Host()->GetCommandCount()) : "")));
    addressLabel_->setEnabled(on);
    execCountLabel_->setEnabled(on);
}

void TfrDebugService::Notified(int code, int argument) {
    TDebugger* const debugger = Debugger();
    switch (static_cast<DebugNotifyCode>(code)) {
        case DebugNotifyCode::Refresh:
            RefreshStacks();
            if (debugger->State() != TDebuggerState::Running && debugger->Host() != nullptr)
                SelectLine(debugger->Host()->GetCP());
            RepaintCode();
            RefreshLabels();
            break;
        case DebugNotifyCode::BreakpointSet:
            breakPoints_->Rows().SetCount(static_cast<int>(debugger->Breakpoints().size()));
            SetMark(argument, LineMark::Breakpoint);
            break;
        case DebugNotifyCode::BreakpointRemoved:
            breakPoints_->Rows().SetCount(static_cast<int>(debugger->Breakpoints().size()));
            if (argument < 0) {
                std::ranges::fill(codeModel_->marks, LineMark::None);
                RepaintCode();
            } else {
                SetMark(argument, LineMark::None);
            }
            break;
        case DebugNotifyCode::BreakpointEnabled:
            for (const TDebugBreakpoint& point : debugger->Breakpoints()) {
                if (argument < 0 || point.address == argument)
                    SetMark(point.address, point.enabled ? LineMark::Breakpoint : LineMark::Disabled);
            }
            break;
        case DebugNotifyCode::Executing:
            if (!debugger->Positioned()) break;
            if (debugger->State() == TDebuggerState::Running) {
                RepaintCode();
            } else if (debugger->Host() != nullptr) {
                SelectLine(debugger->Host()->GetCP());
            }
            break;
        default: break;
    }
    breakPoints_->Invalidate();
}

std::string TfrDebugService::CodeLine(int index) const {
    return index >= 0 && index < static_cast<int>(codeModel_->lines.size())
               ? codeModel_->lines[static_cast<std::size_t>(index)]
               : std::string{};
}

TfrDebugService::LineMark TfrDebugService::Mark(int index) const {
    return index >= 0 && index < static_cast<int>(codeModel_->marks.size())
               ? codeModel_->marks[static_cast<std::size_t>(index)]
               : LineMark::None;
}

void TfrDebugService::SetMark(int line, LineMark mark) {
    if (line < 0 || line >= static_cast<int>(codeModel_->marks.size())) return;
    codeModel_->marks[static_cast<std::size_t>(line)] = mark;
    const QModelIndex index = codeModel_->index(line);
    emit codeModel_->dataChanged(index, index);
}

void TfrDebugService::RepaintCode() {
    codeList_->viewport()->update();
}

void TfrDebugService::SelectLine(int line) {
    if (line < 0 || line >= codeModel_->rowCount()) return;
    const QModelIndex index = codeModel_->index(line);
    codeList_->setCurrentIndex(index);
    codeList_->scrollTo(index);
}

int TfrDebugService::SelectedLine() const {
    if (Debugger() == nullptr) return -1;
    const QModelIndex index = codeList_->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void TfrDebugService::ToggleBreakpoint(int line) {
    TDebugger* const debugger = Debugger();
    if (debugger == nullptr || line < 0 || line >= codeModel_->rowCount()) return;
    const LineMark mark = Mark(line);
    if (mark == LineMark::Disabled) return;
    const DebugNotifyCode code =
        mark == LineMark::Breakpoint ? DebugNotifyCode::BreakpointRemoved : DebugNotifyCode::BreakpointSet;
    GetDebugNotifyCenter().Notify(debugger->NotifyId(), static_cast<int>(code), int{line});
}

void TfrDebugService::StepCommand(bool over) {
    TDebugger* const debugger = Debugger();
    TfmCustomIecEditor* const window = Window();
    if (debugger == nullptr || window == nullptr || window->Unit() == nullptr) return;
    const auto step = [debugger, over] { over ? debugger->StepOverCommand() : debugger->StepInCommand(); };
    if (debugger->ImageStamp() == window->Unit()->ChangeCount()) {
        step();
        return;
    }
    switch (AskYesNoCancelFmt("Программа \"%s\" была изменена. Построить исполняемый код заново?"_cp, ProgramName())) {
        case TModalResult::mrYes:
            window->PostDebugMessage(EditorWindowMessage::RebuildAndContinue, over ? 5 : 4);
            break;
        case TModalResult::mrNo:
            debugger->SetImageStamp(window->Unit()->ChangeCount());
            step();
            break;
        default: debugger->SetState(TDebuggerState::Paused); break;
    }
}

bool TfrDebugService::CodePageActive() const {
    return pages_->currentIndex() == pages_->count() - 1;
}

bool TfrDebugService::BreakPointPageActive() const {
    return pages_->currentIndex() == 0;
}

int TfrDebugService::SelectedBreakpoint() const {
    TDebugger* const debugger = Debugger();
    if (debugger == nullptr) return -1;
    const int row = breakPoints_->Row();
    return row >= 0 && row < static_cast<int>(debugger->Breakpoints().size()) ? row : -1;
}

bool TfrDebugService::IsActive() {
    const QWidget* const focus = QApplication::focusWidget();
    return focus != nullptr && isAncestorOf(focus);
}

bool TfrDebugService::CanExecuteCommand(TCommonActionType command) {
    switch (command) {
        case TCommonActionType::Delete: return CanDelete();
        case TCommonActionType::Find:
        case TCommonActionType::FindNext:
        case TCommonActionType::FindPrev:
            return CodePageActive() && Debugger() != nullptr && !codeModel_->lines.empty();
        default: return false;
    }
}

void TfrDebugService::ExecuteCommand(TCommonActionType command) {
    switch (command) {
        case TCommonActionType::Delete: Delete(); break;
        case TCommonActionType::Find: find_->ShowFindDialog(); break;
        case TCommonActionType::FindNext: find_->FindNext(true); break;
        case TCommonActionType::FindPrev: find_->FindNext(false); break;
        default: break;
    }
}

bool TfrDebugService::HandlesCommand(TCommonActionType command) {
    return command == TCommonActionType::Delete || command == TCommonActionType::Find ||
           command == TCommonActionType::FindNext || command == TCommonActionType::FindPrev;
}

TDataTreeSource* TfrDebugService::GetDataSource() {
    return link_.TreeSource();
}

TDataTreeItem* TfrDebugService::GetSelectedItem(int flags) {
    return link_.TreeItem((flags & IDataTreeView::kFocusedOnly) == 0 || IsActive());
}

bool TfrDebugService::CanCopyMachineState() {
    return Debugger() != nullptr && Debugger()->Positioned();
}

void TfrDebugService::CopyMachineState() {
    if (!CanCopyMachineState()) return;
    QApplication::clipboard()->setText(ToQt(MachineStateReport(*Debugger(), ProgramName(), DateTimeToStr(LocalNow()))));
}

bool TfrDebugService::CanShowCallStackSource() {
    const int row = callStack_->Row();
    return !callLines_.empty() && row >= 0 && row < static_cast<int>(callLines_.size()) &&
           callLines_[static_cast<std::size_t>(row)].object >= 0;
}

void TfrDebugService::ShowCallStackSource() {
    TDebugger* const debugger = Debugger();
    if (debugger == nullptr || !CanShowCallStackSource()) return;
    const int address = callLines_[static_cast<std::size_t>(callStack_->Row())].object;
    if (Window() != nullptr) {
        Window()->PostDebugMessage(EditorWindowMessage::ShowCallStackSource, address);
    } else {
        GetDebugNotifyCenter().Notify(debugger->NotifyId(), static_cast<int>(DebugNotifyCode::ShowCallStackEntry),
                                      int{address});
    }
}

bool TfrDebugService::CanInvert() {
    return Debugger() != nullptr && CodePageActive();
}

bool TfrDebugService::CanDelete() {
    return BreakPointPageActive() && SelectedBreakpoint() >= 0;
}

bool TfrDebugService::CanDeleteAll() {
    return Debugger() != nullptr && !Debugger()->Breakpoints().empty();
}

void TfrDebugService::Invert() {
    if (codeList_->hasFocus()) ToggleBreakpoint(SelectedLine());
}

void TfrDebugService::Delete() {
    const int row = SelectedBreakpoint();
    if (row < 0) return;
    TDebugger* const debugger = Debugger();
    const int address = debugger->Breakpoints()[static_cast<std::size_t>(row)].address;
    debugger->RemoveBreakpoint(address);
    GetDebugNotifyCenter().Notify(debugger->NotifyId(), static_cast<int>(DebugNotifyCode::BreakpointRemoved),
                                  int{address});
}

void TfrDebugService::DeleteAll() {
    TDebugger* const debugger = Debugger();
    if (debugger == nullptr) return;
    debugger->ClearBreakpoints();
    GetDebugNotifyCenter().Notify(debugger->NotifyId(), static_cast<int>(DebugNotifyCode::BreakpointRemoved), int{-1});
}

void TfrDebugService::ShowBreakPointSource() {
    const int row = SelectedBreakpoint();
    if (row < 0) return;
    TDebugger* const debugger = Debugger();
    const int address = debugger->Breakpoints()[static_cast<std::size_t>(row)].address;
    if (Window() != nullptr) {
        Window()->PostDebugMessage(EditorWindowMessage::ShowBreakPointSource, address);
    } else {
        GetDebugNotifyCenter().Notify(debugger->NotifyId(), static_cast<int>(DebugNotifyCode::ShowBreakpoint),
                                      int{address});
    }
}

void TfrDebugService::SaveListing() {
    QFileDialog dialog{this};
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("*.txt");
    SelectStartFile(dialog, {});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    KeepStartFolder(dialog);
    std::filesystem::path file = dialog.selectedFiles().front().toStdString();
    if (!file.has_extension()) file += ".txt";
    std::string text;
    for (const std::string& line : codeModel_->lines) text += line + "\r\n";
    if (!ReplaceFile(file, text)) ShowErrorFmt("Не удается записать файл %s"_cp, FromUtf8(file.string()));
}

}  // namespace velmora
