#include "socks/ISocksNotify.h"

ISocksNotify::~ISocksNotify() = default;
