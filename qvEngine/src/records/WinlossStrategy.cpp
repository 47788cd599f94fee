#include "qvEngine/records/WinlossStrategy.h"

WinlossStrategy::~WinlossStrategy() = default;
