// Symbol visibility of the trading library's interface to the outside UI module.
#pragma once

// Marks a class or function that the UI module calls or whose members it uses.
#define TRADEKIT_EXPORT __attribute__((visibility("default")))
