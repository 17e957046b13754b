// Vorlu Secretária: the secretary's module, where a receptionist registers patients.

#include "app/Program.h"

int main(int, char** argv)
{
    return vorlu::app::runProgram(argv[0]);
}
