#pragma once

// Creates the objects of the scene the app starts in.
void BuildStartScene();
