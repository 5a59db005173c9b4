#include "app/Application.h"

int main(int argc, char** argv) {
    return tesk::runApplication(argc, argv);
}
