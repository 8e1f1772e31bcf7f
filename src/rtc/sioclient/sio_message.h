#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sio {

// The socket.io message tree: every body, acknowledgement and event argument.
// Shared through message::ptr; an absent message is the empty pointer.
class message {
public:
    enum flag {
        flag_integer = 0,
        flag_double = 1,
        flag_string = 2,
        flag_binary = 3,
        flag_array = 4,
        flag_object = 5,
        flag_boolean = 6,
        flag_null = 7,
    };

    using ptr = std::shared_ptr<message>;
    class list;

    virtual ~message() = default;
    flag get_flag() const { return m_flag; }

    // Accessors answer a neutral value when the kind differs, so readers never throw.
    virtual std::int64_t get_int() const { return 0; }
    virtual double get_double() const { return 0; }
    virtual const std::string& get_string() const;
    virtual const std::shared_ptr<const std::string>& get_binary() const;
    virtual const std::vector<ptr>& get_vector() const;
    virtual std::vector<ptr>& get_vector();
    virtual const std::map<std::string, ptr>& get_map() const;
    virtual std::map<std::string, ptr>& get_map();
    virtual bool get_bool() const { return false; }

    // Member of an object message, or null.
    ptr find(const std::string& key) const;
    bool is_string() const { return m_flag == flag_string; }
    bool is_object() const { return m_flag == flag_object; }

protected:
    explicit message(flag f) : m_flag(f) {}

private:
    flag m_flag;
};

class null_message final : public message {
public:
    null_message() : message(flag_null) {}
    static ptr create() { return std::make_shared<null_message>(); }
};

class bool_message final : public message {
public:
    explicit bool_message(bool v) : message(flag_boolean), m_value(v) {}
    static ptr create(bool v) { return std::make_shared<bool_message>(v); }
    bool get_bool() const override { return m_value; }

private:
    bool m_value;
};

class int_message final : public message {
public:
    explicit int_message(std::int64_t v) : message(flag_integer), m_value(v) {}
    static ptr create(std::int64_t v) { return std::make_shared<int_message>(v); }
    std::int64_t get_int() const override { return m_value; }
    double get_double() const override { return static_cast<double>(m_value); }

private:
    std::int64_t m_value;
};

class double_message final : public message {
public:
    explicit double_message(double v) : message(flag_double), m_value(v) {}
    static ptr create(double v) { return std::make_shared<double_message>(v); }
    double get_double() const override { return m_value; }

private:
    double m_value;
};

class string_message final : public message {
public:
    explicit string_message(std::string v) : message(flag_string), m_value(std::move(v)) {}
    static ptr create(std::string v) { return std::make_shared<string_message>(std::move(v)); }
    const std::string& get_string() const override { return m_value; }

private:
    std::string m_value;
};

class binary_message final : public message {
public:
    explicit binary_message(std::shared_ptr<const std::string> v)
        : message(flag_binary), m_value(std::move(v))
    {
    }
    static ptr create(std::shared_ptr<const std::string> v)
    {
        return std::make_shared<binary_message>(std::move(v));
    }
    const std::shared_ptr<const std::string>& get_binary() const override { return m_value; }

private:
    std::shared_ptr<const std::string> m_value;
};

class array_message final : public message {
public:
    array_message() : message(flag_array) {}
    static ptr create() { return std::make_shared<array_message>(); }
    const std::vector<ptr>& get_vector() const override { return m_values; }
    std::vector<ptr>& get_vector() override { return m_values; }
    void push(ptr m) { m_values.push_back(std::move(m)); }

private:
    std::vector<ptr> m_values;
};

class object_message final : public message {
public:
    object_message() : message(flag_object) {}
    static ptr create() { return std::make_shared<object_message>(); }
    const std::map<std::string, ptr>& get_map() const override { return m_values; }
    std::map<std::string, ptr>& get_map() override { return m_values; }
    void insert(const std::string& key, ptr m) { m_values[key] = std::move(m); }
    void insert(const std::string& key, const std::string& text)
    {
        m_values[key] = string_message::create(text);
    }

private:
    std::map<std::string, ptr> m_values;
};

// An argument list: the arguments of an event or the elements of an acknowledgement.
class message::list {
public:
    list() = default;
    list(ptr m)  // NOLINT: a single message is a one-element list
    {
        if (m) m_values.push_back(std::move(m));
    }
    list(const std::string& text) { m_values.push_back(string_message::create(text)); }  // NOLINT
    list(const char* text) { m_values.push_back(string_message::create(text)); }         // NOLINT

    void push(ptr m)
    {
        if (m) m_values.push_back(std::move(m));
    }
    std::size_t size() const { return m_values.size(); }
    bool empty() const { return m_values.empty(); }
    const ptr& at(std::size_t i) const { return m_values.at(i); }
    const ptr& operator[](std::size_t i) const { return m_values[i]; }
    const std::vector<ptr>& values() const { return m_values; }
    ptr to_array_message() const;

private:
    std::vector<ptr> m_values;
};

}  // namespace sio
