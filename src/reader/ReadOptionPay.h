#pragma once
// Paying for an option of a thread or a call with diamonds: the charge, the
// offer when the balance is too low, and the purchase's analytics.
#include <string>

#include "model/ChapterChat.h"

namespace ReadOptionPay {

// Charges `price` for the option of the current story. False when the balance
// is too low: the not-enough-diamonds offer of "reading" opens, nothing is spent.
bool Pay(const ChapterSelect& option, int price);

}  // namespace ReadOptionPay
