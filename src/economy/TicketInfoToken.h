#pragma once
// The ticket balance widget ("ui://Home/TicketInfoToken", also "ui://Read/ReadTimeTicketInfoCom").
#include "economy/CurrencyInfoToken.h"

class TicketInfoToken : public CurrencyInfoToken {
public:
    static constexpr const char* URL = "ui://Home/TicketInfoToken";
    static constexpr const char* READ_URL = "ui://Read/ReadTimeTicketInfoCom";
    TicketInfoToken();
    const char* TypeName() const override { return "TicketInfoToken"; }

protected:
    void AddEvent() override;
    int32_t Balance() const override;
    void AnswerFlight() override;
};
