#include "platform/Application.h"

int main(int argc, char* argv[])
{
    return fw::RunGuarded(argc, argv, [](fw::Application&) {});
}
