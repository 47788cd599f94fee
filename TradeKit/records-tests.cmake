# Tests of the exported records, their texts and conversions, the listener base and the trading
# sessions.
if(QV_TESTS)
    file(GLOB TRADEKIT_RECORDS_TEST_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_LIST_DIR}/tests/records/*_test.cpp)
    # The trader node's code: the listener tests watch its observer lists.
    qv_test(TradeKit_records_tests SOURCES ${TRADEKIT_RECORDS_TEST_SOURCES}
            LIBS TradeKit qvTraderCore)
    target_include_directories(TradeKit_records_tests PRIVATE
        ${CMAKE_CURRENT_LIST_DIR}/src/records
        ${CMAKE_CURRENT_LIST_DIR}/tests/records
        ${CMAKE_SOURCE_DIR}/qvEngine/tests)
endif()
