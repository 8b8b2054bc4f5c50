# Tests that must run with nothing else beside them are named here with
# set_tests_properties(... PROPERTIES RUN_SERIAL TRUE). None needs it now:
# a test that depends on what the machine is doing is a fault to mend.
