# The load generators' TLS: the client end of a connection to the encrypted ports.
find_package(OpenSSL 3 REQUIRED)
add_library(tovalo_bench_tls STATIC ${CMAKE_CURRENT_LIST_DIR}/tls/ClientTls.cpp)
target_include_directories(tovalo_bench_tls PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tovalo_bench_tls PUBLIC OpenSSL::SSL OpenSSL::Crypto)
