#pragma once

// Registers the KYC and risk-questionnaire records of the back office with
// the JSON converter registry (JsonConvert) under their type names. Called
// once at start-up; calling again is harmless.
class KycJsonConverters
{
public:
    static void registerAll();
};
