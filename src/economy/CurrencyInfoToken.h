#pragma once
// The shared body of the two balance widgets (DiamondInfoToken,
// TicketInfoToken): one balance as plain decimal text, the store on a tap of
// its loader or button (source "reading"), and the fly animation's target
// while the widget is on screen. It keeps no state besides its children.
#include <string>

#include "gui/GComponent.h"
#include "model/EconomyEvents.h"

class CurrencyInfoToken : public gui::GComponent {
public:
    std::string tokenName = "topToken";
    std::string srcType = "reading";
    TokenLocation tokenLocation = TokenLocation::Read;

    gui::GObject* txt = nullptr;
    gui::GObject* node = nullptr;
    gui::GObject* btn = nullptr;
    gui::GObject* icon = nullptr;

    void OnConstruct() override;
    // The widget is visible and its origin lies on the screen, edges included.
    bool IsInScreen() const;
    void ShowBalance();
    void OnClickNode();

protected:
    struct Kind {
        const char* txtName;
        const char* nodeName;
        const char* btnName;
        const char* iconName;
        bool isDiamonds;
        const char* clickEvent;
    };
    explicit CurrencyInfoToken(Kind kind) : kind_(kind) {}
    virtual void AddEvent();
    virtual void RemoveEvent();
    virtual int32_t Balance() const = 0;
    virtual void AnswerFlight() = 0;
    void HandleDispose() override;

private:
    Kind kind_;
};
