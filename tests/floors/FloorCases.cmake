# The floors check itself, on small trees written here: each case is one file with one include and the
# verdict the check must give (PASS, or a text its failure must name).
# Run as: cmake -DCHECK_SCRIPT=…/CheckFloors.cmake -DWORK_DIR=… -P FloorCases.cmake
set(cases
  "analysis/A.cpp|statistics/Pareto.h|beside it on floor 4"
  "statistics/A.cpp|analysis/CycleStatistics.h|beside it on floor 4"
  "reports/A.cpp|widgets/Grid.h|beside it on floor 1"
  "analysis/A.cpp|reliability/ReliabilityRun.h|above it (floor 5)"
  "charts/A.cpp|statistics/Pareto.h|above it (floor 4)"
  "db/A.cpp|reports/ReportEngine.h|above it (floor 1)"
  "reliability/A.cpp|reliability/ui/ReliabilityWindow.h|a window from below the windows"
  "analysis/ui/A.cpp|statistics/ui/StatisticsWindow.h|beside it on floor 4"
  "analysis/ui/A.cpp|inspection/DueInspections.h|above it (floor 6)"
  "cli/A.cpp|analysis/ui/AnalysisWindow.h|a window from below the windows"
  "newmodule/A.cpp|db/Schema.h|src/newmodule/ has no floor"
  "analysis/A.cpp|newmodule/B.h|newmodule/ has no floor"
  "analysis/A.cpp|<QWidget>|a widget outside ui/"
  "reliability/A.cpp|analysis/CycleStatistics.h|PASS"
  "reliability/A.cpp|charts/ChartPrimitives.h|PASS"
  "inspection/A.cpp|reliability/FailureSeries.h|PASS"
  "reliability/ui/A.cpp|analysis/ui/AnalysisInputs.h|PASS"
  "statistics/ui/A.cpp|reports/ui/ReportPreview.h|PASS"
  "app/shell/A.cpp|inspection/ui/InspectionWindow.h|PASS"
  "cli/A.cpp|sample/SampleData.h|PASS"
  "analysis/A.cpp|analysis/CycleStatistics.h|PASS"
)

set(failures "")
set(number 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 included)
  list(GET parts 2 expected)
  math(EXPR number "${number} + 1")
  set(tree "${WORK_DIR}/floor-case-${number}")
  file(REMOVE_RECURSE "${tree}")
  if(included MATCHES "^<")
    file(WRITE "${tree}/src/${file}" "#include ${included}\n")
  else()
    file(WRITE "${tree}/src/${file}" "#include \"${included}\"\n")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK_SCRIPT}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${tree}")
  # CMake wraps its error text: compare with the white space folded.
  string(REGEX REPLACE "[ \t\r\n]+" " " said "${out}${err}")
  if(expected STREQUAL "PASS")
    if(NOT code EQUAL 0)
      list(APPEND failures "${file} including ${included}: refused, but it points down:\n${said}")
    endif()
  elseif(code EQUAL 0)
    list(APPEND failures "${file} including ${included}: passed, expected a fault naming '${expected}'")
  else()
    string(FIND "${said}" "${expected}" at)
    if(at EQUAL -1)
      list(APPEND failures "${file} including ${included}: refused without naming '${expected}':\n${said}")
    endif()
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "The floors check judged wrongly:\n${text}")
endif()
message(STATUS "${number} cases judged as expected")
