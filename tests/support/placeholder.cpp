// The headless harness grows here.
namespace kovrat_test_support {}
