# Logins over the encrypted client port: token logins against logins without a password
# (bench/run-password-logins.sh drives it).
find_package(OpenSSL REQUIRED)
add_executable(pwlogin ${CMAKE_CURRENT_LIST_DIR}/pwlogin/main.cpp)
target_link_libraries(pwlogin PRIVATE tovalo_doriradu_core OpenSSL::SSL OpenSSL::Crypto)
set_target_properties(pwlogin PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
