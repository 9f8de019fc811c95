#include "desktop/workbench/mimic_designer/editors/scheme_registrations.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "desktop/designer/base/design_classes.h"
#include "desktop/designer/elements/element.h"
#include "desktop/designer/elements/element_roots.h"
#include "desktop/designer/elements/original_size.h"
#include "desktop/designer/elements/primitives.h"
#include "desktop/designer/model/context_menu.h"
#include "desktop/mimic/actions/action_item.h"
#include "desktop/mimic/actions/event_executor.h"
#include "desktop/mimic/actions/exec_items.h"
#include "desktop/mimic/actions/global_actions.h"
#include "desktop/mimic/actions/scheme_actions.h"
#include "desktop/mimic/conditions/conditions.h"
#include "desktop/mimic/controls/buttons.h"
#include "desktop/mimic/controls/check_box.h"
#include "desktop/mimic/controls/hot_spot.h"
#include "desktop/mimic/controls/scheme_action.h"
#include "desktop/mimic/controls/sound_element.h"
#include "desktop/mimic/elements/animation.h"
#include "desktop/mimic/elements/context_menu.h"
#include "desktop/mimic/elements/input_field.h"
#include "desktop/mimic/indicators/arrow_indicator.h"
#include "desktop/mimic/indicators/indicator_element.h"
#include "desktop/mimic/indicators/indicator_zones.h"
#include "desktop/mimic/indicators/line_indicator.h"
#include "desktop/mimic/indicators/value_view.h"
#include "desktop/mimic/media/image_store.h"
#include "desktop/mimic/ranges/track_bar.h"
#include "desktop/mimic/ranges/up_down.h"
#include "desktop/mimic/scheme/scheme.h"
#include "desktop/mimic/scheme/scheme_vars.h"
#include "desktop/mimic/shapes/bevel.h"
#include "desktop/mimic/shapes/group_box.h"
#include "desktop/mimic/shapes/image.h"
#include "desktop/mimic/shapes/lines.h"
#include "desktop/mimic/shapes/panel.h"
#include "desktop/mimic/shapes/rect_text.h"
#include "desktop/mimic/shapes/round_shapes.h"
#include "desktop/mimic/shapes/tab_control.h"
#include "desktop/mimic/shapes/tubes.h"
#include "desktop/mimic/tanks/std_tanks.h"
#include "desktop/mimic/tanks/tank.h"
#include "desktop/mimic/tanks/tank_sections.h"
#include "desktop/mimic/views/dialogs/view_dialogs.h"
#include "desktop/mimic/views/hist_trend.h"
#include "desktop/mimic/views/trend_elements.h"
#include "desktop/trends/views/chart_elements.h"
#include "desktop/trends/views/line_toolbar.h"
#include "desktop/trends/views/line_trends.h"
#include "desktop/trends/views/trend_channels.h"
#include "desktop/trends/views/trend_legend.h"
#include "desktop/trends/views/trend_view.h"
#include "desktop/workbench/mimic_designer/editors/element_context_menu_editor.h"
#include "desktop/workbench/mimic_designer/editors/event_grid_classes.h"
#include "desktop/workbench/mimic_designer/editors/scheme_property_editors.h"
#include "desktop/workbench/mimic_designer/model/design_scheme.h"
#include "platform/base/strings.h"
#include "platform/controls/control.h"
#include "platform/os/cp1251.h"

namespace velmora {
namespace {

// One class's entries. `hidden`: property names. `editors`: "Property:EditorClass" pairs. `info`: groups
// "Category:Property Property ..." split by ";", an empty category registering none; a property written "_Name"
// takes the alias "_Name". All lists are split at blanks.
struct TClassRow {
    const ClassInfo& (*componentClass)();
    std::string_view hidden;
    std::string_view editors;
    std::string_view info;
};

// A family: its classes and the aliases of their properties, "Property=Alias" split by "|". "Property@A,B=Alias"
// holds for the classes A and B only and wins over the plain entry.
struct TFamily {
    std::initializer_list<TClassRow> rows;
    std::string_view aliases;
    std::string_view hints;  // "Property=Hint" as the aliases
};

template <class T>
constexpr const ClassInfo& (*C)() = &T::StaticClass;

// The bases every component inherits.
const TFamily kBase{
    {
        {C<TComponent>, "Tag", "Name:TVelComponentNameProperty", "Прочие:Name"_cp},
        {C<TControl>, "AlignWithMargins Cursor Hint HelpType HelpKeyword HelpContext Margins Visible Anchors",
         "OrigFont:TVelOrigFontProperty Left:TVelLeftProperty Top:TVelTopProperty "
         "Width:TVelWidthProperty Height:TVelHeightProperty",
         "Внешний вид:ParentColor Color ParentBackground OrigFont UseParentFont SmoothEdges "
         "ParentSmoothEdges;Размер и положение:Height Left Top Width Visible;Управление с клавиатуры:TabOrder "
         "TabStop"_cp},
        {C<TVelCustomLine>, "Left Top Width Height", "", ""},
        {C<TImageParam>, "Name", "ImageId:TVelImageIdProperty", ":ImageId;Изображение:Angle MirrorH MirrorV"_cp},
    },
    "Name=Имя|Font=Шрифт|ParentFont=Шрифт как у родителя|ParentColor=Цвет как у родителя|Color=Цвет|"
    "ParentBackground=Фон как у родителя|OrigFont=Шрифт|UseParentFont=Шрифт как у родителя|"
    "SmoothEdges=Сглаживание краев|ParentSmoothEdges=Сглаживание краев как у родителя|Height=Высота|"
    "Left=Левый край|Top=Верхний край|Width=Ширина|Visible=Видимость|TabOrder=TAB индекс|TabStop=TAB стоп|"
    "ImageId=Изображение|Angle=Угол поворота|MirrorH=Отразить слева направо|MirrorV=Отразить сверху вниз"_cp,
    "Name=Имя компонента|"
    "ParentColor=Использовать цвет родительского элемента|Color=Цвет элемента|Height=Высота компонента|"
    "Left=Левый край компонента|Top=Верхний край компонента|Width=Ширика компонента|Visible=Видимость компонента|"
    "ParentBackground=Использовать фон родительского элемента|OrigFont=Шрифт|"
    "UseParentFont=Использовать шрифт родительского элемента|SmoothEdges=Сглаживание краев|"
    "ParentSmoothEdges=Использовать сглаживание краев родительского элемента|"
    "TabOrder=Индекс перебора элементов кнопкой TAB|TabStop=Разрешение выделять элемент кнопкой TAB|"
    "ImageId=Изображение|Angle=Угол поворота|MirrorH=Отразить слева направо|MirrorV=Отразить сверху вниз"_cp};

const TFamily kActions{
    {
        {C<TVelCustomActionItem>, "Name",
         "DstKind:TDataDstKindProperty DstPointId:TVelPointIdPropertyNoUndo DstVarName:TVelVarNameListProperty "
         "SrcEdit:TVelEditNameProperty SrcKind:TDataSrcKindProperty SrcPointField:TVelPointFieldProperty "
         "SrcPointId:TVelPointIdProperty SrcValueTypeNo:TVelBasicTypeProperty SrcVarName:TVelVarNameListProperty",
         ":DstKind DstPointId DstVarName SrcEdit SrcKind SrcPointField SrcPointId SrcValue SrcValueTypeNo SrcVarName "
         "StopOnError DisableOwnerOnConfigError"},
        {C<TVelGlobalActionItem>, "", "", ":_ActionDescript"},
        {C<TVelCustomGetStateExecItem>, "",
         "IntMask:TVelHexIntProperty SrcPointField:TVelPointFieldProperty SrcPointId:TVelPointIdProperty "
         "SrcVarName:TVelVarNameListProperty Statuses:TVelStatusesProperty ValueTypeNo:TVelBasicTypeProperty",
         ":ValueCompareType StatusCompareType DisableOwnerOnConfigError IntMask SrcKind SrcPointField SrcPointId "
         "SrcVarName Statuses UseIntMask Value1 Value2 ValueTypeNo"},
        {C<TGlobalCustomGetStateActionItem>, "",
         "IntMask:TVelHexIntProperty Statuses:TVelStatusesProperty ValueType:TVelBasicTypeProperty",
         ":_IntMask _Statuses _UseIntMask _Value1 _Value2 _ValueType"},
        {C<TGetMinMaxExecItem>, "ValueTypeNo", "", ":SrcKind Value"},
        {C<TVelPasswordExecItem>, "", "", ":Prompt"},
        {C<TGlobalPasswordActionItem>, "", "", ":Prompt"},
        {C<TGlobalUserLogonActionItem>, "Prompt", "", ""},
        {C<TGlobalUserLogoffActionItem>, "Prompt", "", ""},
        {C<TVelSendValueExecItem>, "", "", ":SetValueType"},
        {C<TGlobalSendValueActionItem>, "", "", ":SetValueType"},
        {C<TVelSendElementValueExecItem>, "", "", ":SetValueType"},
        {C<TVelSendStatusExecItem>, "", "SrcKind:TDataSrcKindProperty SrcStatus:TVelUserStatusesProperty",
         ":DisableOwnerOnStatControl SetStatusType SrcStatus"},
        {C<TGlobalSendStatusActionItem>, "", "SrcStatus:TVelStatusProperty", ":SetStatusType SrcStatus"},
        {C<TVelSchemeExecItem>, "Name", "SrcSchemeId:TVelSchemeIdProperty", ":SrcSchemeId"},
        {C<TGlobaExecSchemeActionItem>, "", "SrcSchemeId:TVelSchemeIdProperty", ":SrcSchemeId"},
        {C<TVelShowSchemeExecItem>, "", "ShowParams:TVelCallParamListProperty",
         ":ShowParams CustomCaption SchemeCaption"},
        {C<TGlobalCloseSchemeActionItem>, "", "SrcSchemeId:TVelCloseSchemeIdProperty", ""},
        {C<TVelConfirmExecItem>, "", "", ":ConfirmIcon ConfirmText"},
        {C<TVelRunProgramExecItem>, "", "CommandLine:TVelCommandLineProperty CurrentDir:TVelCurrentdirProperty",
         ":CommandLine CurrentDir"},
        {C<TVelOpenFileExecItem>, "",
         "FileName:TVelFileNameProperty Operation:TVelOperationProperty CurrentDir:TVelCurrentdirProperty",
         ":Operation FileName Params CurrentDir"},
        {C<TMsActionCondition>, "DisableOwnerOnConfigError", "", ""},
        {C<TMsAction>, "", "ExecCondition:TVelExecItemProperty",
         "Привязка к данным:ExecCondition;Действие:DefaultState"_cp},
    },
    "DstKind=Тип приемника|DstPointId=Точка приемник|DstVarName=Переменная приемник|SrcEdit=Строка ввода источника|"
    "SrcKind@TVelCustomActionItem=Тип источника|SrcPointField@TVelCustomActionItem=Поле точки источника|"
    "SrcPointId@TVelCustomActionItem=Точка источник|SrcValue=Значение константы источника|"
    "SrcValueTypeNo=Тип данных константы источника|SrcVarName@TVelCustomActionItem=Переменная источник|"
    "StopOnError=Останавливать при ошибке|DisableOwnerOnConfigError=Отключать если не работает|"
    "ValueCompareType=Условие на значение|StatusCompareType=Условие на статус|IntMask=Маска|"
    "SrcKind@TVelCustomGetStateExecItem,TGetMinMaxExecItem=Текущее значение|"
    "SrcPointField@TVelCustomGetStateExecItem=Поле точки|SrcPointId@TVelCustomGetStateExecItem=Точка|"
    "SrcVarName@TVelCustomGetStateExecItem=Переменная|Statuses=Биты статуса|UseIntMask=Маскировать значение|"
    "Value1=Значение 1|Value2=Значение 2|ValueTypeNo=Тип данных условий|Value=Значение константы|Prompt=Текст|"
    "SetValueType=Тип установки|DisableOwnerOnStatControl=Отключать при недоступности режимов|"
    "SetStatusType=Тип установки|SrcStatus=Биты статуса|SrcSchemeId=Мнемосхема|ShowParams=Входные переменные|"
    "CustomCaption=Особый заголовок|SchemeCaption=Заголовок окна|ConfirmIcon=Значок|ConfirmText=Текст|"
    "CommandLine=Команда запуска|CurrentDir=Рабочая папка|Operation=Действие|FileName=Имя файла|"
    "Params=Параметры|ExecCondition=Условие запуска|DefaultState=Состояние по умолчанию"_cp};

// The shared bases of elements, the scheme, its variables and the context menus.
const TFamily kShared{
    {
        {C<TVelCustomElement>, "OrigSize", "",
         "Внешний вид:GradientColor1 GradientColor2 GradientKind SmoothEdges ParentSmoothEdges"_cp},
        {C<TVelCustomRect>, "", "ContextMenu:TVelComponentLinkProperty",
         "Внешний вид:BorderColor BorderStyle BorderType BorderWidth FillColor FillStyle BorderCurvature "
         "FillPatternColor"_cp},
        {C<TVelCustomText>, "", "", "Размер и положение:AutoSize;Текст:Text TextAlignment TextLayout WordWrap"_cp},
        {C<TElementFontParams>, "",
         "Name:TVelFontNameProperty Charset:TVelFontCharsetProperty Orientation:TVelOrigFontOrientationProperty",
         ":Charset Color Height Name Orientation Pitch Size Style"},
        {C<TVelPrimitive>, "", "", "Внешний вид:LineColor LineStyle LineWidth FillColor FillStyle"_cp},
        {C<TMsRotatePrimitive>, "", "", "Форма:Square StartAngle SweepAngle"_cp},
        {C<TScheme>, "Height Left MaxVarId ReadOnly Top Visible Width UnitId UnitName Options SourceVersion",
         "BackImageId:TVelImageIdProperty TemplateId:TVelTemplateIdProperty Scale:TVelScaleProperty", ""},
        {C<TDesignScheme>, "", "",
         "Внешний вид:Color Scale SmoothEdges;Сетка:GridStepX GridStepY ShowGrid SnapToGrid;Мнемосхема:BackImageId "
         "BackImageLeft BackImageTop SchemeHeight SchemeWidth UnitDescript;Прочие:TemplateId"_cp},
        {C<TSchemeVar>, "Name VarId",
         "PointId:TSchemeVarPointIdProperty ValueStr:TSchemeVarValueProperty "
         "ValueType:TSchemeVarValueTypeNoProperty VarName:TVelVarNameProperty",
         "Точка:PointId;Значение:ValueStr ValueType;:VarDataType VarName Descript"_cp},
        {C<TGraphicControlWithContextMenu>, "ContextMenuName", "ContextMenu:TVelComponentLinkProperty",
         "Прочие:ContextMenu"_cp},
        {C<TCustomControlWithContextMenu>, "ContextMenuName", "ContextMenu:TVelComponentLinkProperty",
         "Прочие:ContextMenu"_cp},
        {C<TVelOnMenuItemClickEventExecutor>, "Name", "", ""},
        {C<TMsMenuItem>, "ExecItemsName",
         "EnableConditions:TMenuItemGetEnabledExecItemProperty ExecItems:TMsMenuItemExecutorProperty",
         ":ExecItems Text Default EnableConditions"},
        {C<TMsMenuItems>, "", "MenuItemCount:TMsMenuItemCountProperty", ":MenuItemCount"},
        {C<TContextMenu>, "", "Items:TMsMenuItemsProperty", ""},
        {C<TMsCustomPopupMenu>, "", "", "Меню:Items"_cp},
    },
    "GradientColor1=Цвет градиента 1|GradientColor2=Цвет градиента 2|GradientKind=Вид градиента|"
    "SmoothEdges=Сглаживание краев|ParentSmoothEdges=Сглаживание краев как у родителя|BorderColor=Цвет рамки|"
    "BorderStyle=Линия рамки|BorderType=Тип рамки|BorderWidth=Толщина рамки|FillColor=Цвет заливки|"
    "FillStyle=Узор заливки|BorderCurvature=Закругление углов|FillPatternColor=Цвет узора|AutoSize=Авторазмер|"
    "Text@TVelCustomText=Текст|TextAlignment=Выравнивание по горизонтали|TextLayout=Выравнивание по вертикали|"
    "WordWrap=Перенос слов|Charset=Набор символов|Color@TElementFontParams=Цвет|Height=Высота|Name=Шрифт|"
    "Orientation=Поворот|Pitch=Шаг|Size=Размер|Style=Начертание|LineColor=Цвет линии|LineStyle=Стиль линии|"
    "LineWidth=Толщина линии|Square=Правильный квадрат|StartAngle=Начальный угол|SweepAngle=Угол раскрытия|"
    "Color@TDesignScheme=Цвет фона|Scale=Масштаб|GridStepX=Шаг сетки по X|GridStepY=Шаг сетки по Y|"
    "ShowGrid=Показывать сетку|SnapToGrid=Выравнивать по сетке|BackImageId=Фоновое изображение|"
    "BackImageLeft=Смещение фона по X|BackImageTop=Смещение фона по Y|SchemeHeight=Высота|SchemeWidth=Ширина|"
    "UnitDescript=Описание|TemplateId=Шаблон|PointId=Точка|ValueStr=Значение по умолчанию|ValueType=Тип данных|"
    "VarDataType=Тип переменной|VarName=Имя|Descript=Описание|ContextMenu=Контекстное меню|ExecItems=Действия|"
    "Text@TMsMenuItem=Заголовок команды|Default=Команда по умолчанию|EnableConditions=Условие доступности|"
    "MenuItemCount=Количество команд|Items=Команды меню"_cp};

const TFamily kControls{
    {
        {C<TMsButton>, "OrigSize Enabled ShowAccelChar ImageId",
         "Caption:TVelMultiLineStringProperty EnableConditions:TVelExecItemProperty Image:TVelImageParamProperty",
         "Текст:Caption Spacing WordWrap;Привязка к данным:EnableConditions;Внешний вид:Image Flat Layout "
         "UseParentFont;Управление с клавиатуры:TabOrder TabStop Default Cancel"_cp},
        {C<TMsCheckBox>, "OrigSize Checked ShowAccelChar",
         "Caption:TVelMultiLineStringProperty CheckConditions:TVelExecItemProperty "
         "EnableConditions:TVelExecItemProperty ValuesTypeNo:TVelBasicTypeProperty",
         "Внешний вид:Color ParentColor UseParentFont;Текущее значение:ValuesTypeNo CheckValueStr UncheckValueStr;"
         "Привязка к данным:CheckConditions EnableConditions;Управление с клавиатуры:TabOrder TabStop;Текст:Caption "
         "TextPlace WordWrap"_cp},
        {C<TMsEdit>, "ActionControlName ContextMenuName OrigSize",
         "ActionControl:TVelComponentLinkProperty ContextMenu:TVelComponentLinkProperty "
         "EnableConditions:TVelExecItemProperty BorderStyle:TBorderStyleProperty "
         "GetValueConditions:TVelExecItemProperty Format:TVelPointFormatProperty",
         "Размер и положение:AutoSize;Внешний вид:Color OrigFont UseParentFont BorderStyle;Прочие:ContextMenu;"
         "Привязка к данным:EnableConditions ActionControl GetValueConditions;Управление с клавиатуры:TabStop "
         "TabOrder;Текст:Text TextAlignment MultiLine ShowHexInt UseGrayFontColor Format"_cp},
        {C<TMsRadioButton>, "OrigSize Enabled Checked ShowAccelChar",
         "Caption:TVelMultiLineStringProperty CheckConditions:TVelExecItemProperty "
         "EnableConditions:TVelExecItemProperty ValuesTypeNo:TVelBasicTypeProperty",
         "Привязка к данным:CheckConditions EnableConditions;Группа:GroupIndex;Управление с клавиатуры:TabOrder "
         "TabStop;Текущее значение:ValuesTypeNo CheckValueStr UncheckValueStr;Внешний вид:Color ParentColor "
         "UseParentFont;Текст:Caption TextPlace WordWrap"_cp},
        {C<TMsSpeedButton>, "OrigSize Enabled ShowAccelChar Down ImageId DownImageId",
         "Caption:TVelMultiLineStringProperty Image:TVelImageParamProperty DownImage:TVelImageParamProperty "
         "EnableConditions:TVelExecItemProperty DownConditions:TVelExecItemProperty",
         "Группа:AllowAllUp GroupIndex;Внешний вид:Image DownImage Flat UseParentFont Layout;Управление с "
         "клавиатуры:TabOrder TabStop;Текст:Caption Spacing WordWrap DownText;Привязка к данным:EnableConditions "
         "DownConditions"_cp},
        {C<TMsUpDown>, "OrigSize ParentColor Enabled PositionStr",
         "DiapasonTypeNo:TVelBasicTypeProperty EnableConditions:TVelExecItemProperty "
         "CurrentValConditions:TVelExecItemProperty DiapasonMaxConditions:TVelExecItemProperty "
         "DiapasonMinConditions:TVelExecItemProperty Orient:TOrientProperty ToolTipFormat:TVelPointFormatProperty "
         "PositionToolTip:TToolTipPlaceProperty",
         "Внешний вид:Orient;Текущее значение:AutoInc AutoIncTime LineIncrementStr PageIncrementStr PositionToolTip "
         "ToolTipFormat;Привязка к данным:EnableConditions CurrentValConditions DiapasonMaxConditions "
         "DiapasonMinConditions DiapasonTypeNo;Управление с клавиатуры:TabOrder TabStop"_cp},
        {C<TMsViewValue>, "AutoSize",
         "GetValueConditions:TVelExecItemProperty Format:TVelPointFormatProperty "
         "ValueLabelPosition:TValueLabelPositionProperty",
         "Текст:Format ShowHexInt Spacing ValueLabel ValueLabelPosition;Внешний вид:StatusFillColor "
         "StatusBorderColor StatusTextColor UseParentFont;Привязка к данным:GetValueConditions"_cp},
        {C<TMsTrackBar>, "OrigSize Enabled PositionStr",
         "DiapasonTypeNo:TVelBasicTypeProperty EnableConditions:TVelExecItemProperty "
         "CurrentValConditions:TVelExecItemProperty DiapasonMaxConditions:TVelExecItemProperty "
         "DiapasonMinConditions:TVelExecItemProperty Orient:TOrientProperty ToolTipFormat:TVelPointFormatProperty "
         "PositionToolTip:TToolTipPlaceProperty TickSide:TTickSideProperty",
         "Текущее значение:AlignSliderByTicks AutoInc AutoIncTime LineIncrementStr PageIncrementStr PositionToolTip "
         "ToolTipFormat;Внешний вид:Color Orient SliderVisible TickSize TickSide TickStepStr ThumbSize;"
         "Привязка к данным:EnableConditions CurrentValConditions DiapasonMaxConditions DiapasonMinConditions "
         "DiapasonTypeNo;Управление с клавиатуры:TabOrder TabStop"_cp},
        {C<TMsHotSpotClickEvent>, "Name", "", ""},
        {C<TMsHotSpot>, "", "EnableConditions:TVelExecItemProperty", "Привязка к данным:EnableConditions"_cp},
    },
    "Caption=Текст|Spacing=Отступ текста|WordWrap=Перенос слов|EnableConditions=Условие доступности|"
    "Image=Изображение|Flat=Плоская кнопка|Layout=Положение изображения|UseParentFont=Шрифт как у родителя|"
    "TabOrder=TAB индекс|TabStop=TAB стоп|Default=Кнопка по умолчанию|Cancel=Кнопка отмены|Color=Цвет|"
    "ParentColor=Цвет как у родителя|ValuesTypeNo=Тип текущего значения|CheckValueStr=Текущее отмеченное значение|"
    "UncheckValueStr=Текущее не отмеченное значение|CheckConditions=Условие отмеченного состояния|"
    "TextPlace=Положение текста|AutoSize=Авторазмер|OrigFont=Шрифт|BorderStyle=Линия рамки|"
    "ContextMenu=Контекстное меню|ActionControl=Элемент управления|GetValueConditions=Текущее значение|Text=Текст|"
    "TextAlignment=Выравнивание по горизонтали|MultiLine=Многострочный|ShowHexInt=16-ричное целое|"
    "UseGrayFontColor=Серый текст по умолчанию|Format=Формат отображения|GroupIndex=Номер группы|"
    "AllowAllUp=Все отжатые в группе|DownImage=Изображение в нажатом состоянии|"
    "DownText=Текст в нажатом состоянии|DownConditions=Условие нажатого состояния|Orient=Ориентация|"
    "AutoInc=Автоизменение|AutoIncTime=Период автоизменения|LineIncrementStr=Шаг малый|"
    "PageIncrementStr=Шаг большой|PositionToolTip=Подсказка при изменении|ToolTipFormat=Формат подсказки|"
    "CurrentValConditions=Текущее значение|DiapasonMaxConditions=Максимальное значение|"
    "DiapasonMinConditions=Минимальное значение|DiapasonTypeNo=Тип данных|ValueLabel=Метка|"
    "ValueLabelPosition=Положение метки|StatusFillColor=Цвет заливки по статусу|"
    "StatusBorderColor=Цвет рамки по статусу|StatusTextColor=Цвет текста по статусу|"
    "AlignSliderByTicks=Перемещать по делениям|SliderVisible=Показывать ползунок|TickSize=Размер делений|"
    "TickSide=Положение делений|TickStepStr=Шаг делений|ThumbSize=Толщина линейки"_cp};

const TFamily kDisplays{
    {
        {C<TMsAniFrame>, "StatusColors ImageId",
         "Caption:TVelMultiLineStringProperty FontParams:TVelFontParamsProperty CaptionKind:TAniCaptionKindProperty "
         "Image:TVelImageParamProperty",
         ":BorderColor BorderStyle BorderWidth Caption CaptionKind FillColor FillPatternColor FillStyle FontParams "
         "Image StatusFillColor StatusFillPatternColor StatusBorderColor StatusTextColor FrameBorder FrameFill "
         "FrameFont"},
        {C<TMsAniFrames>, "", "FrameCount:TAniFrameCountProperty", ":FrameCount"},
        {C<TMsAnimationItem>, "ValueTypeNo DefaultItem",
         "Frames:TAniFramesProperty IntMask:TVelHexIntProperty Statuses:TVelStatusesProperty",
         ":ValueCompareType StatusCompareType Frames IntMask Statuses UseIntMask ValueStr1 ValueStr2"},
        {C<TMsAnimationItems>, "", "ItemCount:TAniItemCountProperty", ":ItemCount"},
        {C<TMsAnimation>, "Margin",
         "AniItems:TAniItemsProperty CurrentValConditions:TVelExecItemProperty ValueTypeNo:TVelBasicTypeProperty",
         "Внешний вид:UseParentFont FillColor FillStyle ParentColor;Анимация:AniItems ValueTypeNo;:BorderColor "
         "BorderStyle BorderWidth;Привязка к данным:CurrentValConditions;Изображение:ImagePlace ImageDrawStyle;"
         "Текст:TextPlace WordWrap Spacing"_cp},
        {C<TMsGroupBox>, "ContextMenuName OrigSize", "ContextMenu:TVelComponentLinkProperty",
         "Прочие:ContextMenu;Внешний вид:Caption OrigFont UseParentFont SmoothEdges ParentSmoothEdges;Управление "
         "с клавиатуры:TabOrder TabStop"_cp},
        {C<TMsImage>, "ImageId", "Image:TVelImageParamProperty",
         "Размер и положение:AutoFieldSize;Внешний вид:BorderColor BorderStyle BorderType BorderWidth;"
         "Изображение:Image ImagePlace ImageDrawStyle"_cp},
        {C<TMsCustomPanel>, "", "ContextMenu:TVelComponentLinkProperty",
         "Текст:TextAlignment TextLayout Caption;Внешний вид:BevelEdges BevelInner BevelKind BevelOuter BevelWidth "
         "BorderWidth BorderStyle OrigFont UseParentFont ParentColor ParentBackground SmoothEdges "
         "ParentSmoothEdges;Прочие:ContextMenu;Управление с клавиатуры:TabOrder TabStop"_cp},
        {C<TMsPanel>, "ContextMenuName OrigSize", "", ""},
        {C<TMsText>, "", "Text:TVelMultiLineStringProperty", "Внешний вид:UseParentFont"_cp},
        {C<TMsSoundParams>, "", "SoundId:TVelSoundIdProperty FileName:TMsSoundFileName",
         "Звуковое сообщение:SoundId FileName Source"_cp},
        {C<TMsPlayConditions>, "DisableOwnerOnConfigError", "", ""},
        {C<TMsSound>, "", "PlayConditions:TVelExecItemProperty Sound:TMsSoundParamsProperty",
         "Привязка к данным:PlayConditions;Звуковое сообщение:Priority Sound"_cp},
        {C<TMsTabPage>, "OrigSize ContextMenuName", "", "Закладка:TabIndex Caption"_cp},
        {C<TMsTabControl>, "OrigSize", "", "Закладки:MultiLine PageIndex"_cp},
    },
    "BorderColor=Цвет рамки|BorderStyle@TMsAniFrame,TMsAnimation,TMsImage=Линия рамки|"
    "BorderWidth@TMsAniFrame,TMsAnimation,TMsImage=Толщина рамки|Caption@TMsAniFrame,TMsCustomPanel=Текст|"
    "CaptionKind=Отображаемое значение|FillColor=Цвет заливки|FillPatternColor=Цвет узора|FillStyle=Узор заливки|"
    "FontParams=Шрифт|Image=Изображение|StatusFillColor=Цвет заливки по статусу|"
    "StatusFillPatternColor=Цвет узора по статусу|StatusBorderColor=Цвет рамки по статусу|"
    "StatusTextColor=Цвет текста по статусу|FrameBorder=Рамка кадра|FrameFill=Заливка кадра|"
    "FrameFont=Шрифт кадра|FrameCount=Количество кадров|ValueCompareType=Условие на значение|"
    "StatusCompareType=Условие на статус|Frames=Кадры|IntMask=Маска|Statuses=Биты статуса|"
    "UseIntMask=Маскировать значение|ValueStr1=Значение 1|ValueStr2=Значение 2|ItemCount=Количество условий|"
    "UseParentFont=Шрифт как у родителя|AniItems=Список условий|CurrentValConditions=Текущее значение|"
    "ParentColor=Цвет как у родителя|ImagePlace=Положение изображения|ImageDrawStyle=Растягивание изображения|"
    "TextPlace=Положение текста|WordWrap=Перенос слов|Spacing=Отступ текста|ValueTypeNo=Тип данных условий|"
    "ContextMenu=Контекстное меню|Caption@TMsGroupBox,TMsTabPage=Заголовок|OrigFont=Шрифт|"
    "SmoothEdges=Сглаживание краев|ParentSmoothEdges=Сглаживание краев как у родителя|TabOrder=TAB индекс|"
    "TabStop=TAB стоп|AutoFieldSize=Авторазмер|BorderType=Тип рамки|TextAlignment=Выравнивание по горизонтали|"
    "TextLayout=Выравнивание по вертикали|BevelEdges=Края рамки|BevelInner=Внутренний скос|BevelKind=Тип рамки|"
    "BevelOuter=Внешний скос|BevelWidth=Толщина скоса|BorderWidth@TMsCustomPanel=Толщина бордюра|"
    "BorderStyle@TMsCustomPanel=Бордюр|ParentBackground=Фон как у родителя|SoundId=Звук|FileName=Имя файла|"
    "Source=Источник звука|PlayConditions=Условие воспроизведения|Priority=Приоритет|Sound=Звуковое сообщение|"
    "TabIndex=Индекс закладки|MultiLine=Многострочные закладки|PageIndex=Текущая страница"_cp};

const TFamily kShapes{
    {
        {C<TMsCustomTank>, "", "Orient:TOrientProperty Sections:TTankSectionsProperty",
         "Внешний вид:DrawContour MaterialColor Orient ProportionalResize"_cp},
        {C<TMsTubeCross>, "OrigSize", "", "Труба:BoundColor CenterColor TubeDiameter"_cp},
        {C<TMsBevel>, "Align Anchors ContextMenuName Constraints ParentShowHint OrigSize ShowHint Visible",
         "ContextMenu:TVelComponentLinkProperty", "Внешний вид:Shape Style;Прочие:ContextMenu"_cp},
        {C<TMsCircus>, "", "", ""},
        {C<TMsLine>, "", "", "Стрелки:BeginTip EndTip TipFillColor TipOut;Внешний вид:CouplingRadius EndCap"_cp},
        {C<TMsPolygon>, "", "", ""},
        {C<TMsRectangle>, "", "", ""},
        {C<TMsRegularPolygon>, "", "", "Форма:InOutRelation Kind RotateAngle TopCount"_cp},
        {C<TTankSection>, "Orient Scale", "",
         "Прочие:_BottomRightRadius _Kind _Length _NextLinked _PrevLinked _TopLeftRadius"_cp},
        {C<TTankSections>, "", "SectionCount:TTankSectionCountProperty", "Прочие:_SectionCount"_cp},
        {C<TMsStdTank>, "Height Sections SmoothEdges Width", "", ""},
        {C<TMsStdTankCylinder>, "", "", "Внешний вид:_Length _Radius"_cp},
        {C<TMsStdTankCone>, "", "", "Внешний вид:_BaseRadius _Length _TopLeftBase"_cp},
        {C<TMsStdTankTrancatedCone>, "", "", "Внешний вид:_BottomRightRadius _Length _TopLeftRadius"_cp},
        {C<TMsStdTankBall>, "", "", "Внешний вид:_Radius"_cp},
        {C<TMsStdTankBallHalf>, "", "", "Внешний вид:_Radius _TopLeftHalf"_cp},
        {C<TMsStdTankBallSegment>, "", "", "Внешний вид:_BottomRightRadius _Length _TopLeftRadius"_cp},
        {C<TMsStdTankCistern>, "", "", "Внешний вид:BodyLength BodyRadius ConeFloor ConeFloorRadius FloorLength"_cp},
        {C<TMsStdTankTank>, "", "",
         "Внешний вид:BodyLength BodyRadius ConeFloor ConeFloorRadius FloorLength TopLeftFloor"_cp},
        {C<TMsStdTankFunnel>, "", "TopLeftInput:TTankInputProperty",
         "Внешний вид:ConeConstriction ConstrictionLength InputLength InputRadius OutputLength OutputRadius "
         "TopLeftInput"_cp},
        {C<TMsStdTankReducer>, "", "TopLeftInput:TTankInputProperty",
         "Внешний вид:CapLength ConeCap ConeCapRadius ConeConstriction ConstrictionLength FlangeLength FlangeOut "
         "InputLength InputRadius TopLeftInput"_cp},
        {C<TMsStdTankCrane>, "", "", "Внешний вид:_Length _OutRadius"_cp},
        {C<TMsStdTankFlangedCrane>, "", "", "Внешний вид:_BodyLength _FlangeLength _FlangeOut _OutRadius"_cp},
        {C<TMsStdTankCraneCorps>, "", "", "Внешний вид:_BodyLength _ConeOut _CouplingRadius _OutLength _OutRadius"_cp},
        {C<TMsStdTankCraneValve>, "", "",
         "Внешний вид:_BoltLength _BoltRadius _CapLength _CapRadius _ConeCap _ConeCapRadius _TopLeftCap"_cp},
        {C<TMsStdTankDoubleFlagedTube>, "", "", "Внешний вид:FlangeLength FlangeOut TubeLength TubeRadius"_cp},
        {C<TMsStdTankSingleFlagedTube>, "", "TopLeftFlange:TTankInputProperty",
         "Внешний вид:FlangeLength FlangeOut TopLeftFlange TubeLength TubeRadius"_cp},
        {C<TMsTubeCross_T>, "", "", "Труба:BranchSide"_cp},
        {C<TMsTube>, "ShowAxis", "", "Внешний вид:CouplingRadius;Труба:BoundColor CenterColor TubeDiameter"_cp},
    },
    "DrawContour=Линии контура|MaterialColor=Цвет|Orient=Ориентация|ProportionalResize=Сохранять пропорции|"
    "BoundColor=Цвет границ|CenterColor=Цвет центра|TubeDiameter=Диаметр трубы|Shape=Форма|Style=Стиль|"
    "ContextMenu=Контекстное меню|BeginTip=Стрелка начала|CouplingRadius=Радиус скругления|EndCap=Тип окончания|"
    "EndTip=Стрелка окончания|TipFillColor=Цвет стрелки|TipOut=Размер стрелки|InOutRelation=Выпуклость звезды|"
    "Kind=Тип|RotateAngle=Угол поворота|TopCount=Количество вершин|BodyLength=Длина корпуса|"
    "BodyRadius=Радиус корпуса|ConeFloor=Перекрытие конус|ConeFloorRadius=Радиус конуса перекрытия|"
    "FloorLength=Длина перекрытия|TopLeftFloor=Перекрытие сверху/слева|"
    "ConeConstriction@TMsStdTankFunnel=Форма конуса|ConstrictionLength@TMsStdTankFunnel=Длина сужения|"
    "InputLength@TMsStdTankFunnel=Длина входа|InputRadius=Радиус входа|OutputLength=Длина выхода|"
    "OutputRadius=Радиус выхода|TopLeftInput@TMsStdTankFunnel=Вход воронки|CapLength=Высота крышки|"
    "ConeCap=Крышка конусом|ConeCapRadius=Радиус конуса крышки|ConeConstriction@TMsStdTankReducer=Основание конусом|"
    "ConstrictionLength@TMsStdTankReducer=Высота основания|FlangeLength=Толщина фланца|FlangeOut=Ширина фланца|"
    "InputLength@TMsStdTankReducer=Длина ввода|TopLeftInput@TMsStdTankReducer=Вход редуктора|"
    "TubeLength=Длина трубы|TubeRadius=Радиус трубы|TopLeftFlange=Расположение фланца|BranchSide=Отвод"_cp};

const TFamily kIndicators{
    {
        {C<TMsCustomIndicatorElement>, "OrigSize",
         "PositionConditions:TVelExecItemProperty TickPlace:TIndicatorTickPlaceProperty "
         "UnitsFont:TVelFontParamsProperty Zones:TIndicatorZonesProperty LabelShow:TLabelShowProperty",
         "Шкала:AxisColor AxisWidth MajorTickLength MajorTickStep MajorTickVisible MajorTickWidth MinorTickLength "
         "MinorTickStep MinorTickVisible MinorTickWidth SubMinorTickLength SubMinorTickStep SubMinorTickVisible "
         "SubMinorTickWidth ShowAxis ShowTicks TickPlace LabelShow Zones ShowZones FillColor ValueMaxMark "
         "ValueMinMark Max Min ShowValues ValueFormat ValuesScale Spacing;Привязка к данным:PositionConditions;"
         "Внешний вид:Color FrameColor FrameWidth OrigFont UseParentFont FrameCurvature;Стили:StdColorStyle "
         "StdDeviceStyle;Стрелка:LineSpacing"_cp},
        {C<TMsLineIndicator>, "OrigSize BackImageId BackImageStyle",
         "StdColorStyle:TLColorStylesProperty StdDeviceStyle:TLDeviceStylesProperty "
         "FrameType:TIndicatorBorderProperty LineFrameType:TLineFrameTypeProperty "
         "LineBackColorKind:TLineBackColorKindProperty LineFrameColorKind:TLineFrameColorKindProperty "
         "Orient:TOrientProperty",
         "Внешний вид:FrameType Orient;Стрелка:FixedLineSize LineBackColorKind LineBackColor LineFrameColorKind "
         "LineFrameColor LineFrameType LineFrameWidth LineSize LineValueColor"_cp},
        {C<TMsCustomArrowIndicator>, "OrigSize BackImageId BackImageStyle",
         "BlindStyle:TBlindStyleProperty PointerTipPlace:TPointerTipProperty PointerKind:TArrowPointerKindProperty "
         "PointerCenterLayout:TPointerCenterLayoutProperty FrameType:TIndicatorBorderProperty "
         "UnitsPlace:TUnitsPlaceProperty",
         "Шторка:BlindCircleViewSize BlindCircleRadius BlindFillColor BlindShowFrame BlindStyle BlindWallViewSize "
         "ShowBlind;Стрелка:PointerCenterVisible PointerCenterInheritColor PointerCenterFillColor "
         "PointerCenterFrameColor PointerCenterFrameWidth PointerCenterLayout PointerCenterView PointerCenterSize "
         "PointerFillColor PointerFrameColor PointerFrameWidth PointerTailAuto PointerTailSize PointerTipPlace "
         "PointerKind PointerWidth;Единицы:ShowUnits Units UnitsFont UnitsOffset UnitsPlace"_cp},
        {C<TMsCustomArrowRectIndicator>, "", "", "Внешний вид:FrameType Square"_cp},
        {C<TMsArrowRectIndicator>, "",
         "AxisKind:TAxisKindArrowRectProperty StdColorStyle:TAColorStylesProperty "
         "StdDeviceStyle:TARectDeviceStylesProperty",
         "Шкала:AxisKind"_cp},
        {C<TMsArrowCornerIndicator>, "",
         "AxisKind:TAxisKindArrowCornerProperty StdColorStyle:TAColorStylesProperty "
         "StdDeviceStyle:TACornerDeviceStylesProperty",
         "Шкала:AxisKind"_cp},
        {C<TMsArrowCircleIndicator>, "",
         "StdColorStyle:TAColorStylesProperty StdDeviceStyle:TACircleDeviceStylesProperty "
         "FrameType:TIndicatorBorderProperty AxisKind:TAxisKindCircleProperty",
         "Шкала:AxisKind;Внешний вид:FrameType"_cp},
        {C<TIndicatorZone>, "", "", ":Transparent FillColor Max Min Width"},
        {C<TIndicatorZones>, "", "ZoneCount:TIndicatorZoneCountProperty", ":AutoFill ZoneCount"},
    },
    "AxisColor=Цвет шкалы|AxisWidth=Толщина линии шкалы|MajorTickLength=Длина делений основных|"
    "MajorTickStep=Шаг делений основных|MajorTickVisible=Отображать деления основные|"
    "MajorTickWidth=Толщина делений основных |MinorTickLength=Длина делений промежуточных|"
    "MinorTickStep=Шаг делений промежуточных|MinorTickVisible=Отображать деления промежуточные|"
    "MinorTickWidth=Толщина делений промежуточных|SubMinorTickLength=Длина делений дополнительных|"
    "SubMinorTickStep=Шаг делений дополнительных|SubMinorTickVisible=Отображать деления дополнительные|"
    "SubMinorTickWidth=Толщина делений дополнительных|ShowAxis=Отображать линию шкалы|ShowTicks=Отображать деления|"
    "TickPlace=Положение делений|LabelShow=Отображать метки|Zones=Цветовые зоны|ShowZones=Отображать цветовые зоны|"
    "FillColor@TMsCustomIndicatorElement=Цвет заливки шкалы|ValueMaxMark=Отметка максимального значения шкалы|"
    "ValueMinMark=Отметка минимального значения шкалы|Max@TMsCustomIndicatorElement=Максимальное значение|"
    "Min@TMsCustomIndicatorElement=Минимальное значение|ShowValues=Отображать значения|ValueFormat=Формат значений|"
    "ValuesScale=Множитель шкалы|Spacing=Отступ шкалы|PositionConditions=Текущее значение|Color=Цвет фона|"
    "FrameColor=Цвет рамки|FrameWidth=Толщина рамки|OrigFont=Шрифт|UseParentFont=Шрифт как у родителя|"
    "StdColorStyle=Цветовая тема|StdDeviceStyle=Стиль шкалы|FrameCurvature=Закругление углов|FrameType=Тип рамки|"
    "Orient=Ориентация|FixedLineSize=Фиксированная ширина указателя|LineBackColorKind=Тип цвета фона указателя|"
    "LineBackColor=Цвет фона указателя|LineFrameColorKind=Тип цвета рамки указателя|"
    "LineFrameColor=Цвет рамки указателя|LineFrameType=Тип рамки указателя|LineFrameWidth=Толщина рамки указателя|"
    "LineSize=Ширина указателя|LineValueColor=Цвет указателя|LineSpacing=Отступ указателя|"
    "BlindCircleViewSize=Размер круглой части шторки|BlindCircleRadius=Радиус круглой части шторки|"
    "BlindFillColor=Цвет заливки шторки|BlindShowFrame=Отображать рамку шторки|BlindStyle=Стиль шторки|"
    "BlindWallViewSize=Размер плоской части шторки|ShowBlind=Отображать шторку|"
    "PointerCenterVisible=Отображать центр стрелки|PointerCenterInheritColor=Цвет центра как у стрелки|"
    "PointerCenterFillColor=Цвет центра стрелки|PointerCenterFrameColor=Цвет рамки центра стрелки|"
    "PointerCenterFrameWidth=Толщина рамки центра стрелки|PointerCenterLayout=Расположение центра стрелки|"
    "PointerCenterView=Вписать центр в прибор|PointerCenterSize=Размер центра стрелки|PointerFillColor=Цвет стрелки|"
    "PointerFrameColor=Цвет рамки стрелки|PointerFrameWidth=Толщина рамки стрелки|"
    "PointerTailAuto=Авторазмер хвоста стрелки|PointerTailSize=Вылет хвоста стрелки|PointerTipPlace=Длина стрелки|"
    "PointerKind=Вид стрелки|PointerWidth=Толщина стрелки|ShowUnits=Отображать единицы измерения|"
    "Units=Единицы измерения|UnitsFont=Шрифт единиц измерения|UnitsOffset=Смещение единиц измерения|"
    "UnitsPlace=Расположение единиц измерения|Square=Квадратный вид|AxisKind=Положение шкалы|"
    "Transparent=Прозрачность|FillColor@TIndicatorZone=Цвет зоны|Max@TIndicatorZone=Максимум|"
    "Min@TIndicatorZone=Минимум|Width=Ширина зоны|AutoFill=Автоматическое размещение|ZoneCount=Количество зон"_cp};

// The trend element rows; the same for the live and the archive trend.
constexpr std::string_view kTrendElementHidden = "OrigSize AutoGroups UserGroups GroupsMode";
constexpr std::string_view kTrendElementEditors =
    "Channels:TTrendChannelsProperty TrendKind:TTrendViewTrendKindProperty TrendStyle:TTrendViewTrendStyleProperty";
constexpr std::string_view kTrendElementInfo =
    "Привязка к данным:Channels;Внешний вид:BevelKind OrigFont UseParentFont TrendKind;Тренд:Grid Legend ScaleMode "
    "TimeScale TrendField TrendStyle ValueScale Toolbar;Управление с клавиатуры:TabOrder TabStop"_cp;

const TFamily kTrends{
    {
        {C<TTrendViewChannel>, "", "",
         ":Color Interpolation LineWidth UserMax UserMin ValueFormat MarkerFillColor MarkerType MarkerSize "
         "ValueSource"},
        {C<TTrendValueSource>, "",
         "Kind:TTrendChannelKindProperty PointId:TTrendChannelSrcIdProperty VarName:TVelVarNameListProperty",
         ":Kind PointId VarName"},
        {C<TTrendViewChannels>, "", "ChannelCount:TTrendChannelCountProperty", ":ChannelCount"},
        {C<TTrendTimeScale>, "", "AnotherSide:TTrendScaleAnotherSideProperty OrigFont:TVelFontParamsProperty",
         ":DateFormat TimeFormat MajorTickLength MajorUnit MinorUnit AutomaticUnits ScaleSize FillColor OrigFont "
         "UseParentFont Visible AxisColor LineWidth MajorWidth"},
        {C<TTrendValueScale>, "Left Top Width Height Name OrigSize", "AnotherSide:TTrendScaleAnotherSideProperty",
         ":AxisColor FillColor MajorTickCount MajorTickLength MarkerSize ScaleSize UseParentFont Visible "
         "MinorTickCount OrigSizeValue ReverseOrder LineWidth MajorWidth"},
        {C<TCustomTrendElement>, "", "", ":OrigFont"},
        // The column counts publish no texts of their own; their editors rebuild the rows.
        {C<TTrendLegendColumns2>, "", "ColumnCount:TTrendLegendColumnCountProperty", ""},
        {C<TTrendLegendColumn2>, "", "FieldNo:TTrendLegendFieldNoProperty",
         ":Alignment DefaultColumn FieldNo FixedSize OrigWidth Visible"},
        {C<TTrendLegend2>, "Left Top Width Height Name",
         "Columns:TTrendLegendColumnsProperty DefaultLayout:TTrendLegendDefaultLayoutProperty",
         ":Columns DefaultLayout OrigHeight OrigFont UseParentFont BevelKind ShowGrid ShowHeader ShowMarker "
         "Visible"},
        {C<TTrendGrid>, "", "",
         ":MajorLineColor MajorLineWidth MinorLineColor MinorLineWidth MajorLineStyle MinorLineStyle"},
        {C<TTrendMargins>, "", "", ":Bottom Left Right Top"},
        {C<TTrendField>, "Left Top Width Height Name OrigSize", "",
         ":BackwardColor FieldColor FieldMargins FillColor ScrollVisible"},
        {C<TMsTrend>, kTrendElementHidden, kTrendElementEditors, kTrendElementInfo},
        {C<TMsHistTrend>, kTrendElementHidden, kTrendElementEditors, kTrendElementInfo},
        {C<TLineTrendToolbar>, "Height Left Name Top Width", "", "Тренд:Buttons AutoHide"_cp},
        {C<TMsHistTrend>, "", "ArchiveId:TArchiveIdProperty DateRange:THistTrendDateRangeProperty",
         "Архив:ArchiveId DateRange"_cp},
        {C<TMsHistTrendToolbar>, "", "", "Тренд:Buttons AutoHide"_cp},
        {&MsEventColumnClass, "", "FieldNo:TMsEventGridFieldNoProperty",
         ":Alignment DefaultColumn FieldNo FixedSize OrigWidth Visible"},
        {&MsEventColumnsClass, "", "ColumnCount:TMsEventGridColumnCountProperty", ""},
        {&EventFilterClass, "",
         "Points:TEventFilterPointsProperty Nodes:TEventFilterNodesProperty KeyWords:TVelMultiLineStringProperty",
         "Таблица:Enabled KeyWords Points Nodes Severities"_cp},
        {&MsCustomEventGridClass, "ContextMenuName OrigSize",
         "Filter:TEventFilterProperty ContextMenu:TVelComponentLinkProperty Columns:TMsEventGridColumnsProperty "
         "DefaultLayout:TMsEventGridDefaultLayoutProperty",
         "Внешний вид:Color OrigFont UseParentFont BorderStyle;Прочие:ContextMenu;Управление с клавиатуры:TabStop "
         "TabOrder;Таблица:Columns DefaultLayout Filter Toolbar GridLines"_cp},
        {&MsEventGridClass, "", "", "Таблица:AutoScroll PlaySound ViewMode"_cp},
        {&EventGridToolbarClass, "Height Left Name Top Width", "", ""},
        {&MsEventGridToolbarClass, "", "", "Таблица:AutoHide Buttons"_cp},
        {&MsHistEventGridClass, "", "ArchiveId:TArchiveIdProperty DateRange:THistEventGridDateRangeProperty",
         "Архив:ArchiveId DateRange"_cp},
        {&MsHistEventGridToolbarClass, "", "", "Таблица:Buttons AutoHide"_cp},
    },
    "Color@TTrendViewChannel=Цвет линии|Interpolation=Интерполяция|LineWidth=Толщина линии|UserMax=Максимум|"
    "UserMin=Минимум|ValueFormat=Формат отображения|MarkerFillColor=Цвет заливки маркера|MarkerType=Тип маркера|"
    "MarkerSize=Размер маркера|ValueSource=Текущее значение|Kind=Текущее значение|PointId=Точка|"
    "VarName=Переменная|ChannelCount=Количество каналов|DateFormat=Формат даты|TimeFormat=Формат времени|"
    "MajorTickLength=Размер основных делений|MajorUnit=Цена основных делений (сек.)|"
    "MinorUnit=Цена промежуточных делений (сек.)|AutomaticUnits=Автовыбор цены деленй|ScaleSize=Размер шкалы|"
    "FillColor=Цвет заливки|OrigFont=Шрифт|UseParentFont@TTrendTimeScale,TTrendValueScale,TTrendLegend2=Шрифт как "
    "у тренда|Visible=Видимость|AxisColor=Цвет шкалы|MajorWidth=Толщина основных делений|BevelKind=Тип рамки|"
    "MajorTickCount=Основных делений|MinorTickCount=Дополнительных делений|OrigSizeValue=Размер поля шкал|"
    "ReverseOrder=Обратный порядок значений|Alignment=Выравнивание|DefaultColumn=Параметры по умолчанию|"
    "FieldNo@TTrendLegendColumn2=Поле канала|FixedSize=Фиксированный размер|OrigWidth=Ширина|Columns=Столбцы|"
    "DefaultLayout=Столбцы по умолчанию|OrigHeight=Высота|ShowGrid=Показывать сетку|"
    "ShowHeader=Показывать заголовок|ShowMarker=Показывать маркеры|MajorLineColor=Цвет основных линий|"
    "MajorLineWidth=Толщина основных линий|MinorLineColor=Цвет промежуточных линий|"
    "MinorLineWidth=Толщина промежуточных линий|MajorLineStyle=Вид основных линий|"
    "MinorLineStyle=Вид промежуточных линий|Bottom=Снизу|Left=Слева|Right=Справа|Top=Сверху|"
    "BackwardColor=Цвет скачка назад|FieldColor=Цвет области|FieldMargins=Отступы области|"
    "ScrollVisible=Видимость полосы прокрутки|Channels=Каналы|"
    "UseParentFont@TMsTrend,TMsHistTrend,TMsCustomEventGrid=Шрифт как у родителя|TrendKind=Вид тренда|"
    "Grid=Сетка|Legend=Легенда|ScaleMode=Диапазон шкалы значений|TimeScale=Шкала времени|"
    "TrendField=Область построения|TrendStyle=Тип графика|ValueScale=Шкала значений|Toolbar=Панель инструментов|"
    "TabOrder=TAB индекс|TabStop=TAB стоп|Buttons=Кнопки|AutoHide=Автоматически скрывать|ArchiveId=Архив|"
    "DateRange=Диапазон просмотра|FieldNo@TMsEventColumn=Поле события|Enabled=Включить фильтр|"
    "KeyWords=Ключевые слова|Points=Точки|Nodes=Узлы|Severities=Уровни важности|"
    "Color@TMsCustomEventGrid=Цвет|BorderStyle=Линия рамки|ContextMenu=Контекстное меню|Filter=Фильтр событий|"
    "GridLines=Линии сетки|AutoScroll=Автопрокрутка|PlaySound=Воспроизводить звуки|ViewMode=Режим просмотра"_cp};

std::vector<std::string_view> Words(std::string_view text, char separator) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view word = text.substr(0, end);
        if (!Trim(word).empty()) words.push_back(word);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return words;
}

std::string_view Before(std::string_view text, char mark) {
    return text.substr(0, text.find(mark));
}
std::string_view After(std::string_view text, char mark) {
    const std::size_t at = text.find(mark);
    return at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
}

// The text of a property of a class in a family's list: an entry naming the class first, then the plain one.
std::string FamilyText(std::string_view list, const ClassInfo& componentClass, std::string_view property) {
    std::string_view plain;
    for (const std::string_view entry : Words(list, '|')) {
        const std::string_view key = Before(entry, '=');
        if (Before(key, '@') != property) continue;
        const std::string_view classes = After(key, '@');
        if (classes.empty()) {
            plain = After(entry, '=');
            continue;
        }
        for (const std::string_view name : Words(classes, ',')) {
            if (name == componentClass.Name()) return std::string{After(entry, '=')};
        }
    }
    return std::string{plain};
}

void AddFamily(const TFamily& family, std::vector<TSchemeRegistration>& out) {
    using Kind = TSchemeRegistration::Kind;
    for (const TClassRow& row : family.rows) {
        const ClassInfo& cls = row.componentClass();
        for (const std::string_view name : Words(row.hidden, ' '))
            out.push_back({Kind::Hidden, &cls, std::string{name}});
        for (const std::string_view pair : Words(row.editors, ' ')) {
            out.push_back({Kind::Editor, &cls, std::string{Before(pair, ':')}, std::string{After(pair, ':')}});
        }
        for (const std::string_view group : Words(row.info, ';')) {
            const std::string category{Before(group, ':')};
            for (const std::string_view word : Words(After(group, ':'), ' ')) {
                const bool underscored = word.starts_with('_');
                const std::string name{underscored ? word.substr(1) : word};
                out.push_back({Kind::Info,
                               &cls,
                               name,
                               {},
                               category,
                               underscored ? std::string{word} : FamilyText(family.aliases, cls, name),
                               FamilyText(family.hints, cls, name)});
            }
        }
    }
}

}  // namespace

const std::vector<TSchemeRegistration>& SchemeRegistrations() {
    static const std::vector<TSchemeRegistration> registrations = [] {
        std::vector<TSchemeRegistration> all;
        for (const TFamily* family :
             {&kBase, &kActions, &kShared, &kControls, &kDisplays, &kShapes, &kIndicators, &kTrends}) {
            AddFamily(*family, all);
        }
        return all;
    }();
    return registrations;
}

std::vector<const ClassInfo*> SchemeComponentClasses() {
    std::vector<const ClassInfo*> classes;
    const auto add = [&](const ClassInfo& cls) {
        if (std::ranges::find(classes, &cls) == classes.end()) classes.push_back(&cls);
    };
    for (const TDesignClassInfo& info : GetDesignClassList()) add(*info.componentClass);
    for (const TSchemeRegistration& entry : SchemeRegistrations()) add(*entry.componentClass);
    // The classes the elements make for sub-objects and entries published under a base class.
    for (const ClassInfo& cls :
         {std::cref(TLineTrendTimeScale::StaticClass()), std::cref(TLineTrendValueScale::StaticClass()),
          std::cref(TLineTrendField::StaticClass()), std::cref(TMsTrendViewChannel::StaticClass()),
          std::cref(TTrendViewChannelGroup::StaticClass()), std::cref(TTrendLegendColumns2::StaticClass()),
          std::cref(MsEventColumnsClass())}) {
        add(cls);
    }
    // And the classes of the sub-objects they hold, such as conditions, which are never registered by name.
    for (std::size_t i = 0; i < classes.size(); ++i) {
        for (const PropertyInfo& property : classes[i]->Properties()) {
            if (property.Type().objectClass != nullptr && property.Kind() != TypeKind::Reference) {
                add(property.Type().objectClass());
            }
        }
    }
    return classes;
}

namespace {

// The entries of the tables by property name: the exact name for hiding and editors, the name in capitals for
// categories and aliases.
struct TRegistrationIndex {
    std::unordered_map<std::string, std::vector<const TSchemeRegistration*>> editors;
    std::unordered_map<std::string, std::vector<const TSchemeRegistration*>> infos;

    TRegistrationIndex() {
        for (const TSchemeRegistration& entry : SchemeRegistrations()) {
            if (entry.kind == TSchemeRegistration::Kind::Info) {
                infos[ToUpper(entry.property)].push_back(&entry);
            } else {
                editors[entry.property].push_back(&entry);
            }
        }
    }

    // The entry made for the nearest class of the chain that has one; of several for one class the last.
    static const TSchemeRegistration* Nearest(const ClassInfo& cls, const std::vector<const TSchemeRegistration*>* list,
                                              std::string TSchemeRegistration::*text = nullptr) {
        if (list == nullptr) return nullptr;
        for (const ClassInfo* owner = &cls; owner != nullptr; owner = owner->Parent()) {
            for (auto entry = list->rbegin(); entry != list->rend(); ++entry) {
                if ((*entry)->componentClass == owner && (text == nullptr || !((*entry)->*text).empty())) {
                    return *entry;
                }
            }
        }
        return nullptr;
    }
    template <class Map>
    static const std::vector<const TSchemeRegistration*>* Find(const Map& map, const std::string& key) {
        const auto found = map.find(key);
        return found != map.end() ? &found->second : nullptr;
    }
};

}  // namespace

// The tables name the class that introduces a property, while the model publishes most properties in the concrete
// classes. So each entry is resolved here for every class that publishes the property, and registered for that class
// with its own type: the entry of the nearest class in its chain wins, for the editor as for the category and alias.
// What another editor registered for a class of its own, such as a function block diagram, stays: a base's row is
// never more particular than the class's own registration.
void RegisterSchemeComponentProperties() {
    static const bool registered = [] {
        RegisterDesignSchemeClasses();
        RegisterStandardPropertyEditors();
        RegisterElementContextMenuEditor();
        // The filter row of an event table and the date rows of archive elements open their dialogs.
        InstallViewDialogs();
        const TRegistrationIndex index;
        for (const ClassInfo* cls : SchemeComponentClasses()) {
            for (const PropertyInfo& property : cls->Properties()) {
                const std::string name{property.Name()};
                if (const TSchemeRegistration* const entry =
                        TRegistrationIndex::Nearest(*cls, TRegistrationIndex::Find(index.editors, name))) {
                    const TSchemeEditorClass* const editor = entry->kind == TSchemeRegistration::Kind::Editor
                                                                 ? FindSchemeEditorClass(entry->editor)
                                                                 : nullptr;
                    if ((entry->kind == TSchemeRegistration::Kind::Hidden || editor != nullptr) &&
                        !HasOwnPropertyEditor(property.Type(), *cls, name)) {
                        RegisterPropertyEditorClass(property.Type(), cls, name,
                                                    editor != nullptr ? editor->editorClass : nullptr);
                    }
                }
                const auto* const infos = TRegistrationIndex::Find(index.infos, ToUpper(name));
                const auto text = [&](TPropInfoKind kind, std::string TSchemeRegistration::*field) -> std::string {
                    const TPropExtInfo* const own = FindPropExtInfo(kind, cls, name, &property.Type());
                    if (own != nullptr && own->componentClass == cls) return {};
                    const TSchemeRegistration* const entry = TRegistrationIndex::Nearest(*cls, infos, field);
                    return entry != nullptr ? entry->*field : std::string{};
                };
                RegisterPropertyInfo(*cls, name, property.Type(),
                                     text(TPropInfoKind::Category, &TSchemeRegistration::category),
                                     text(TPropInfoKind::Alias, &TSchemeRegistration::alias),
                                     text(TPropInfoKind::Hint, &TSchemeRegistration::hint));
            }
        }
        return true;
    }();
    static_cast<void>(registered);
}

}  // namespace velmora
