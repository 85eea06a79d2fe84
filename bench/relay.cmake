# The routing benchmark: the minimal relay it compares with, the message load generator and
# the config.tvl writer for the Doriradu under test. bench/run-routing-bench.sh drives them.
add_library(tovalo_bench_relay STATIC
  ${CMAKE_CURRENT_LIST_DIR}/relay/AliasTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relay/OutputBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relay/RelayRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relay/RelayServer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/relay/SocketSetup.cpp
)
target_link_libraries(tovalo_bench_relay PUBLIC tovalo_wire tovalo_platform)

add_executable(routing-relay ${CMAKE_CURRENT_LIST_DIR}/relay/main.cpp)
target_link_libraries(routing-relay PRIVATE tovalo_bench_relay)

find_package(Threads REQUIRED)
add_executable(routeload
  ${CMAKE_CURRENT_LIST_DIR}/routeload/DeliveryCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/Figures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/Options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/ProcessStat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/QueuedOrder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/QueuedScenario.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/ScenarioSteps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/Scenarios.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/SelfTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/Stamp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/Swarm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/Traffic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/main.cpp
)
# The relay is linked in for the self-test, which serves it on a thread of its own.
target_link_libraries(routeload PRIVATE tovalo_bench_relay tovalo_bench_tls Threads::Threads)

add_executable(routeload-config
  ${CMAKE_CURRENT_LIST_DIR}/routeload/ServerConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/routeload/config_main.cpp
)
target_link_libraries(routeload-config PRIVATE tovalo_bench_relay tovalo_ini)

# Plain C++: no moc.
set_target_properties(tovalo_bench_relay PROPERTIES AUTOMOC OFF)
set_target_properties(routing-relay routeload routeload-config PROPERTIES
  AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
