#pragma once
// A Modbus client for window tests: registers in memory, every request recorded, and on demand a
// failure for every request or a request held until the test lets it go. The clients a factory makes
// share one device, so the test sees what the monitor's worker thread did.
#include "core/modbus/ModbusClient.h"
#include "gui/monitor/MonitorPoller.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ordinor::test {

struct ModbusRequest {
    int Function = 0; // 3, 4, 6 or 16
    int Start = 0;
    int Count = 0;
    std::vector<std::uint16_t> Values; // what was written
    bool operator==(const ModbusRequest&) const = default;
};

class FakeModbusDevice {
public:
    FakeModbusDevice() : holding_(65536, 0), input_(65536, 0) {}

    void Set_Holding(int address, std::uint16_t value) {
        std::lock_guard lock(mutex_);
        holding_[static_cast<std::size_t>(address)] = value;
    }
    void Set_Input(int address, std::uint16_t value) {
        std::lock_guard lock(mutex_);
        input_[static_cast<std::size_t>(address)] = value;
    }
    std::uint16_t Holding(int address) {
        std::lock_guard lock(mutex_);
        return holding_[static_cast<std::size_t>(address)];
    }
    // Every request from now on raises this; none to answer again.
    void Fail_With(std::optional<ModbusError> error) {
        std::lock_guard lock(mutex_);
        failure_ = std::move(error);
    }
    // Requests wait until Release (as a device that does not answer, without the wait for a time-out).
    void Hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }
    bool Someone_Waits() {
        std::lock_guard lock(mutex_);
        return waiting_ > 0;
    }
    std::vector<ModbusRequest> Requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<ModbusRequest> Writes() {
        std::vector<ModbusRequest> writes;
        for (const ModbusRequest& request : Requests())
            if (request.Function == 6 || request.Function == 16)
                writes.push_back(request);
        return writes;
    }
    std::size_t Request_Count() {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    std::vector<std::string> Connected_To() {
        std::lock_guard lock(mutex_);
        return connected_to_;
    }

private:
    friend class FakeModbusClient;
    // Records the request and, unless it fails, runs `answer` on the registers.
    template <typename Answer> auto Serve(ModbusRequest request, Answer answer) {
        std::unique_lock lock(mutex_);
        requests_.push_back(std::move(request));
        ++waiting_;
        released_.wait(lock, [this] { return !held_; });
        --waiting_;
        if (failure_)
            throw *failure_;
        return answer();
    }

    std::mutex mutex_;
    std::condition_variable released_;
    std::vector<std::uint16_t> holding_;
    std::vector<std::uint16_t> input_;
    std::vector<ModbusRequest> requests_;
    std::vector<std::string> connected_to_;
    std::optional<ModbusError> failure_;
    bool held_ = false;
    int waiting_ = 0;
};

class FakeModbusClient final : public ModbusClient {
public:
    explicit FakeModbusClient(std::shared_ptr<FakeModbusDevice> device) : device_(std::move(device)) {}

    void Connect(const std::string& host, int port, int) override {
        {
            std::lock_guard lock(device_->mutex_);
            device_->connected_to_.push_back(host + ":" + std::to_string(port));
            if (device_->failure_)
                throw *device_->failure_;
        }
        connected_ = true;
    }
    void Close() override { connected_ = false; }
    bool Is_Connected() const override { return connected_; }
    std::vector<std::uint16_t> Read_Registers(RegisterKind kind, int start, int count) override {
        const bool holding = kind == RegisterKind::Holding;
        return device_->Serve({holding ? 3 : 4, start, count, {}}, [&] {
            const std::vector<std::uint16_t>& from = holding ? device_->holding_ : device_->input_;
            return std::vector<std::uint16_t>(from.begin() + start, from.begin() + start + count);
        });
    }
    void Write_Register(int address, std::uint16_t value) override {
        device_->Serve({6, address, 1, {value}}, [&] {
            device_->holding_[static_cast<std::size_t>(address)] = value;
            return 0;
        });
    }
    void Write_Registers(int start, const std::vector<std::uint16_t>& values) override {
        device_->Serve({16, start, static_cast<int>(values.size()), values}, [&] {
            std::copy(values.begin(), values.end(), device_->holding_.begin() + start);
            return 0;
        });
    }

private:
    std::shared_ptr<FakeModbusDevice> device_;
    bool connected_ = false;
};

// The device must outlive the clients: each holds it.
inline ModbusFactory Factory_For(const std::shared_ptr<FakeModbusDevice>& device) {
    return [device] { return std::make_unique<FakeModbusClient>(device); };
}

} // namespace ordinor::test
