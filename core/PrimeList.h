// PrimeList: the primes of the latest run, kept when the user asks for the list.
#pragma once

#include <cstdint>

#include "core/PrimeStore.h"

namespace arvelon::core {

// The primes found, ascending from 2. Written by the counting worker, read by the save
// command only while no worker runs.
extern PrimeStore PrimeList;

// Whether the current run stores its primes; set by the start step before the worker exists.
extern bool SaveList;

// Appends p when SaveList is set. On std::bad_alloc the list keeps what it held.
void AddPrime(std::uint64_t p);

// Empties the list and releases its storage.
void ClearPrimes();

// Makes AddPrime fail with std::bad_alloc once the list holds `maxLength` primes, as it would
// when memory runs out. Tests only; the default is no limit.
void SetPrimeListLimitForTesting(std::size_t maxLength);

}  // namespace arvelon::core
