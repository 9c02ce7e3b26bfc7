local function countPrimes(prime, size)
  for i = 2, size - 1 do prime[i] = true end
  local count = 0
  for i = 2, size - 1 do
    if prime[i] then
      count = count + 1
      for k = i + i, size - 1, i do prime[k] = false end
    end
  end
  return count
end

local prime, total = {false}, 0
for _ = 1, 300 do total = total + countPrimes(prime, 100000) end
print(total)
