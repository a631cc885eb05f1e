// The translation unit whose build precompiles GoogleTest's headers for every test executable.
