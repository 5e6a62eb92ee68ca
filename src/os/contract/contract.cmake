# tovi_os_contract_tests(BACKEND <sim|linux|win32> FACTORY <contract_backend.cpp> SUITES <service>...
#                        LINKS <libraries> [NAME <exe>] [LABEL <label>] [LOCK <resource>])
# One backend's contract tests (see contract.h): the suites src/os/contract/<service>_contract.cpp of
# the services it has, and its factory. The executable is os_<backend>_contract_tests unless NAME
# says otherwise; ctest names each test after the backend ("sim.FileSystemContract.…").
set(TOVI_OS_CONTRACT_FOLDER ${CMAKE_CURRENT_LIST_DIR})
function(tovi_os_contract_tests)
  cmake_parse_arguments(C "" "NAME;BACKEND;FACTORY;LABEL;LOCK" "SUITES;LINKS" ${ARGN})
  if(NOT C_NAME)
    set(C_NAME os_${C_BACKEND}_contract_tests)
  endif()
  set(sources ${TOVI_OS_CONTRACT_FOLDER}/contract.cpp ${C_FACTORY})
  foreach(suite ${C_SUITES})
    list(APPEND sources ${TOVI_OS_CONTRACT_FOLDER}/${suite}_contract.cpp)
  endforeach()
  set(options)
  foreach(option LABEL LOCK)
    if(C_${option})
      list(APPEND options ${option} ${C_${option}})
    endif()
  endforeach()
  tovi_add_test(NAME ${C_NAME} SOURCES ${sources} LINKS ${C_LINKS} fmt::fmt PREFIX ${C_BACKEND}. ${options})
endfunction()
