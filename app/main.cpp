// NOR-VEL Foto-Plauderwolke: start-up.
#include "TPlauderwolkeApplication.h"

int main(int argc, char** argv)
{
    TPlauderwolkeApplication Application(argc, argv);
    Application.Initialize();
    Application.CreateForms();
    const int result = Application.Run();
    Application.DestroyForms();
    return result;
}
