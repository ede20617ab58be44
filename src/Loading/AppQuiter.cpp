/*
 * Lets a script in the scene ask the application to quit.
 */
#include "AppQuiter.h"

#include "engine/core/Application.h"

void AppQuiter::Quit() { eng::Application::Quit(); }
