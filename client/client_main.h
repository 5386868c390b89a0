// The client's start-up and frame loop.
#pragma once

int ClientMain(int argc, char** argv);
