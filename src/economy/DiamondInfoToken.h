/*
 * Supplies the diamond-specific names, balance and events, while CurrencyInfoToken does the
 * construction, the tap handling and the screen test.
 */
#pragma once
// The diamond balance widget ("ui://Base/DiamondInfoToken").
#include "economy/CurrencyInfoToken.h"

class DiamondInfoToken : public CurrencyInfoToken {
public:
    static constexpr const char* URL = "ui://Base/DiamondInfoToken";

    DiamondInfoToken();
    const char* TypeName() const override { return "DiamondInfoToken"; }

protected:
    void AddEvent() override;
    int32_t Balance() const override;
    void AnswerFlight() override;
};
