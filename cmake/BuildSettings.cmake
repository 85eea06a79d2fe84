# The scrambling key phrases and the Manager login phrase: cache settings compiled into
# a generated header, never literals in the sources.
set(TOVALO2_CONFIG_KEY "Kq7#vT2pLx9!mZ" CACHE STRING "Key phrase of config.tvl (14 characters)")
set(TOVALO2_MOBILES_KEY "r4Wn%8Jd" CACHE STRING "Key phrase of mobiles.tvl (8 characters)")
set(TOVALO2_LOGIN_PHRASE "Tovalo2 Doriradu remote admin v2.1" CACHE STRING
    "Manager login phrase (34 characters)")
# The maker's addresses behind the client's splash links.
set(TOVALO2_WEB_PAGE "https://tovalo2.example.org/" CACHE STRING "Web page the splash window links to")
set(TOVALO2_MAIL_ADDRESS "support@tovalo2.example.org" CACHE STRING
    "Mail address the splash window links to (without mailto:)")

function(tovalo_require_length name expected)
  string(LENGTH "${${name}}" actual)
  if(NOT actual EQUAL expected)
    message(FATAL_ERROR "${name} must be ${expected} characters long, not ${actual}")
  endif()
endfunction()
tovalo_require_length(TOVALO2_CONFIG_KEY 14)
tovalo_require_length(TOVALO2_MOBILES_KEY 8)
tovalo_require_length(TOVALO2_LOGIN_PHRASE 34)

function(tovalo_c_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
tovalo_c_string(TOVALO2_CONFIG_KEY_C "${TOVALO2_CONFIG_KEY}")
tovalo_c_string(TOVALO2_MOBILES_KEY_C "${TOVALO2_MOBILES_KEY}")
tovalo_c_string(TOVALO2_LOGIN_PHRASE_C "${TOVALO2_LOGIN_PHRASE}")
tovalo_c_string(TOVALO2_WEB_PAGE_C "${TOVALO2_WEB_PAGE}")
tovalo_c_string(TOVALO2_MAIL_ADDRESS_C "${TOVALO2_MAIL_ADDRESS}")

set(TOVALO2_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in
               ${TOVALO2_GENERATED_DIR}/tovalo2/BuildSettings.h @ONLY)
