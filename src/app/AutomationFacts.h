#pragma once
// Fills the automation port's reader facts from the reading screens, which sit
// above the port's layer. Nothing in a build without the debug tools.
namespace AutomationFacts {
void Fill();
}
