# Precompiled headers for the targets that parse the big outside headers in
# nearly every file: Qt Widgets in the widget libraries, Qt Widgets, QTest and
# GoogleTest in the widget tests, GoogleTest and the standard library in the
# other tests. Each kind is compiled once and shared by its targets. GCC
# refuses a header compiled with other -fpic/-fpie settings or macros than the
# file's, hence one kind per such group. -Winvalid-pch makes a refused header
# a warning, so an error with VELMORA_WERROR, instead of a silently slow build.
#
# The project's own headers are left out on purpose, so that a file still has
# to include what it uses and the layer rules keep meaning something.
# A file over which GCC misjudges something only with the header precompiled
# sets SKIP_PRECOMPILE_HEADERS, with the reason beside it.
option(VELMORA_PCH "Precompile the outside headers most files include" ON)

set(VELMORA_PCH_STD <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <optional> <string>
  <string_view> <vector>)
set(VELMORA_PCH_QT ${VELMORA_PCH_STD} <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout>
  <QHeaderView> <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMouseEvent> <QPainter> <QPointer>
  <QPushButton> <QTabWidget> <QTableView> <QTimer> <QVBoxLayout> <QWidget>)
set(VELMORA_PCH_TEST ${VELMORA_PCH_STD} <gtest/gtest.h>)
set(VELMORA_PCH_GUI_TEST ${VELMORA_PCH_QT} <QTest> <gtest/gtest.h>)

# The kind of a target by the house's names, or "" for none.
function(velmora_pch_kind target out)
  set(kind "")
  if(target MATCHES "^velmora_(app|widgets_base|.+_widgets)$")
    set(kind qt_lib)
  elseif(target MATCHES "^(.+_widgets_tests|startup_tests)$")
    set(kind gui_test)
  elseif(target MATCHES "^.+_tests$")
    set(kind test)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# What a host links to get the same outside flags as the targets of its kind.
set(VELMORA_PCH_HOST_LIBS_qt_lib Qt6::Widgets)
set(VELMORA_PCH_HOST_LIBS_gui_test velmora_test_support_gui)
set(VELMORA_PCH_HOST_LIBS_test velmora_test_support)

# velmora_precompile_headers() gives every target of the current directory
# its kind's precompiled header; called once, after those targets are defined.
# Each kind's header is compiled by a host of its own that has no definitions
# of its own: GCC refuses a header made with a macro the user lacks.
function(velmora_precompile_headers)
  if(NOT VELMORA_PCH)
    return()
  endif()
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    velmora_pch_kind(${target} kind)
    if(NOT kind)
      continue()
    endif()
    set(host velmora_pch_${kind})
    if(NOT TARGET ${host})
      set(src ${CMAKE_CURRENT_BINARY_DIR}/${host}.cpp)
      file(CONFIGURE OUTPUT ${src} CONTENT "// Only compiles the precompiled header.\n")
      add_library(${host} STATIC ${src})
      target_link_libraries(${host} PRIVATE ${VELMORA_PCH_HOST_LIBS_${kind}})
      target_compile_options(${host} PRIVATE -Winvalid-pch)
      if(kind STREQUAL "qt_lib")
        target_precompile_headers(${host} PRIVATE ${VELMORA_PCH_QT})
      elseif(kind STREQUAL "gui_test")
        target_precompile_headers(${host} PRIVATE ${VELMORA_PCH_GUI_TEST})
      else()
        target_precompile_headers(${host} PRIVATE ${VELMORA_PCH_TEST})
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
    target_compile_options(${target} PRIVATE -Winvalid-pch)
  endforeach()
endfunction()
