# Qt, and one precompiled header for everything that uses it.

find_package(Qt6 6.4 REQUIRED COMPONENTS Widgets PrintSupport Svg Multimedia)

# A precompiled header serves only sources with the same definitions, so all Qt targets get the same modules.
set(VELMORA_QT_MODULES Qt6::Widgets Qt6::PrintSupport Qt6::Svg)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
add_library(qt_headers OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
target_link_libraries(qt_headers PRIVATE ${VELMORA_QT_MODULES})
target_precompile_headers(qt_headers PRIVATE <QAction> <QApplication> <QBoxLayout> <QDialog> <QPainter> <QWidget>
                          <filesystem> <functional> <unordered_map>)

function(velmora_use_qt target)
    target_link_libraries(${target} PUBLIC ${VELMORA_QT_MODULES})
    target_precompile_headers(${target} REUSE_FROM qt_headers)
endfunction()
