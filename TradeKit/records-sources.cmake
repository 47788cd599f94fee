# The exported records, their texts and conversions, the listener base and the trading sessions.
set(TRADEKIT_RECORDS_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/src/records/Deal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/IListener.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/LocalTimeText.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/MarketLookups.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/OrderRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/PlainRecords.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/Position.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/RecordConversions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/records/TradeTexts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/sessions/Sections.cpp
    ${CMAKE_CURRENT_LIST_DIR}/src/sessions/TradeTime.cpp)
