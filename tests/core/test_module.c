/* A module for the core's own tests: one entry with a known answer. */
int kx_test_module_answer(void)
{
    return 42;
}
