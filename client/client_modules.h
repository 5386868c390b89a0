// Installs every client module's hooks (screens, session, sound, editor).
#pragma once

// Called once by the program before start-up. Each module adds its one
// registration line here; tests install only the hooks they need.
void InstallClientModules();
